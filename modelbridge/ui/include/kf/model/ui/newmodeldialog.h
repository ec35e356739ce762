// The New Model dialog without windows: four names that follow the application name until the
// user types his own, the checks of OK into the dialog's message line, and the user's steps.
// The Windows dialog mirrors the fields into its edits and hands each leave back.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "kf/automation/hostcontract.h"
#include "kf/model/filesystem.h"
#include "kf/model/ui/savefile.h"

namespace kf::model::ui {

inline constexpr std::int32_t kNewModelHelpTopic = 675;
// The most characters of a name the application field takes.
inline constexpr std::size_t kNewModelNameLimit = 40;
// The most characters of the file name the save-file chooser starts from.
inline constexpr std::size_t kNewModelBrowseLimit = 256;

class NewModelDialog {
public:
    // Both outlive the dialog; the file system gives the current directory and takes OK's test
    // file.
    NewModelDialog(automation::PluginHost& host, FileSystem& files);

    // Opening: the message line cleared, the focus on the application name, the current
    // directory read for the default file name.
    void Initialize();

    // A field's text as it stands (kAppNameEdit, kPackageNameEdit, kModelNameEdit,
    // kModelFileNameEdit); empty for another id.
    const std::u16string& Field(std::int32_t id) const;
    // The user's text in a field; the application name keeps its first 40 characters.
    void Type(std::int32_t id, std::u16string_view text);
    // The field lost the focus: the fields that follow it are filled in.
    void Leave(std::int32_t id);
    // "...": the chosen file replaces the file name.
    void Browse(SaveFileChooser& chooser, std::uint64_t owner);
    void Help();
    // OK: true when the names pass the checks; otherwise the message line says why and the
    // focus is on the field to mend.
    bool Ok();
    void Cancel() {}

    const std::u16string& Message() const { return message_; }
    std::int32_t Focus() const { return focus_; }
    bool PackageEdited() const { return packageEdited_; }
    bool ModelNameEdited() const { return modelEdited_; }
    bool FileNameEdited() const { return fileEdited_; }

    // The four names, trimmed.
    std::u16string ApplicationName() const;
    std::u16string PackageName() const;
    std::u16string ModelName() const;
    std::u16string FileName() const;

    // The file name a model name gets by default: the current directory, "\" (unless the
    // directory ends in a separator already), the model name and ".oom".
    std::u16string DefaultFileName(std::u16string_view modelName) const;

private:
    std::u16string& Slot(std::int32_t id);
    void Refuse(std::u16string text, std::int32_t focus);

    automation::PluginHost& host_;
    FileSystem& files_;
    std::u16string directory_;
    std::array<std::u16string, 4> fields_; // application, package, model, file
    std::u16string message_;
    std::int32_t focus_ = 0;
    bool packageEdited_ = false;
    bool modelEdited_ = false;
    bool fileEdited_ = false;
};

} // namespace kf::model::ui
