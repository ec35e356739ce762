// A test code generation after the dialog's OK.
#include "kf/model/testcodegen/testcodegen.h"

namespace kf::model::testcodegen {

Status RunTestCodeGeneration(automation::PluginHost& host, const ObjectRef& application,
                             std::u16string_view modelFile, std::u16string_view targetPath,
                             std::u16string_view libraryPath, const Folders& folders) {
    // A failed export is returned at once: nothing is generated and no log is written.
    if (const Status exported = host.ExportLibrary(targetPath, libraryPath, folders.exported);
        automation::Failed(exported))
        return exported;
    const std::vector<std::u16string> names =
        GenerateSources(application, modelFile, libraryPath, folders.generated);
    // An exception from generation or from WriteLog leaves this function without returning a
    // Status.
    WriteLog(folders.logFile, CompareSources(names, folders.exported, folders.generated));
    return automation::kOk;
}

} // namespace kf::model::testcodegen
