// Test Code Generation of a library (command 30014): the dialog, then the comparison of the
// library's exported sources with the sources its linked model would generate.
#include "kf/model/testcodegen/testcodegen.h"
#include "kf/model/service.h"
#include "kf/model/ui/controls.h"

namespace kf::model {

using automation::kFail;
using automation::kOk;

Status Service::TestCodeGeneration(std::u16string_view libraryPath,
                                   std::u16string_view targetPath) {
    // Without a linked model nothing happens; the host's failures end the command silently.
    std::u16string modelFile;
    if (const Status read = ReadTargetModel(targetPath, modelFile); modelFile.empty())
        return read;

    std::unique_ptr<automation::HostSettingsKey> key;
    if (automation::Failed(host_.OpenSettingsKey(kSettingsKeyPath, key)))
        key.reset();
    ui::TestCodeGenDialog dialog(key.get());
    if (dialogs_->RunTestCodeGenDialog(dialog, DialogOwner()) != ui::DialogEnd::Ok)
        return kOk;

    const testcodegen::Folders folders{dialog.ExportedFolder(), dialog.GeneratedFolder(),
                                       dialog.LogFile()};
    try {
        return testcodegen::RunTestCodeGeneration(host_, application_, modelFile, targetPath,
                                                  libraryPath, folders);
    } catch (const automation::AutomationError&) {
        throw; // the command's edge shows the tool's text
    } catch (const std::exception&) {
        // The log could not be written, or memory ran out: the run did not complete.
        ShowMessage(ui::kUnexpectedErrorText);
        return kFail;
    }
}

} // namespace kf::model
