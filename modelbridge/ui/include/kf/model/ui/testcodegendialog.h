// The Test Code Generation dialog: three fields (the exported-source folder, the generated
// folder and the log file) filled from the plug-in's settings when it opens and never written
// back. OK trims them and requires each, in that order; both folders end in "\" afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "kf/automation/hostcontract.h"
#include "kf/model/ui/controls.h"
#include "kf/model/ui/propertydialog.h"

namespace kf::model::ui {

class TestCodeGenDialog {
public:
    // The settings "OrigSrcFolder", "GenSrcFolder" and "LogPath" of the key (null, or a value
    // that does not read: empty).
    explicit TestCodeGenDialog(automation::HostSettingsKey* settings);

    std::int32_t Resource() const { return kTestCodeGenDialog; }
    // The three edits, in tab order.
    static constexpr std::array<std::int32_t, 3> kFields = {kOrigSrcFolderEdit, kGenSrcFolderEdit,
                                                            kLogPathEdit};

    // The text of one of the three edits (empty for another control).
    const std::u16string& Field(std::int32_t control) const;
    void Type(std::int32_t control, std::u16string text);

    // False keeps the dialog open with the focus on the first field left empty.
    bool Ok();
    void Cancel() {}
    // The requests of the last event, handed out once.
    DialogRequests TakeRequests();

    // After OK.
    const std::u16string& ExportedFolder() const { return fields_[0]; }
    const std::u16string& GeneratedFolder() const { return fields_[1]; }
    const std::u16string& LogFile() const { return fields_[2]; }

private:
    std::array<std::u16string, 3> fields_;
    DialogRequests requests_;
};

} // namespace kf::model::ui
