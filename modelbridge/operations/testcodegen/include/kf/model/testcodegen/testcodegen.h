// Test code generation of one library: the IDE exports the library's objects as source files
// into one folder, the modelling tool's sources for the classes of the library's package are
// written into another, and the two are compared file by file into a log, one line a class.
// Host failures end the run with their result; the tool's failures come through as
// kf::automation::AutomationError, file-system failures of the log as std::runtime_error.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kf/automation/automation.h"
#include "kf/automation/hostcontract.h"

namespace kf::model::testcodegen {

using automation::ObjectRef;
using automation::Status;

// The dialog's three answers. Folders usually end in "\" (a missing one is supplied).
struct Folders {
    std::u16string exported;  // where the IDE exports the library's sources
    std::u16string generated; // where the model's sources are written
    std::u16string logFile;
};

// Whether `name` names a file inside a folder and nothing else: not empty, no "\" or "/",
// no "..", no drive colon or other character Windows refuses in file names (control
// characters, < > : " | ? *), and not a device name (CON, NUL, COM1, ... with any extension).
// A class whose file name is not one is neither written nor read.
bool IsPlainFileName(std::u16string_view name);

// The folder text followed by the name, with a "\" between them unless the folder ends in one.
std::u16string FileInFolder(std::u16string_view folder, std::u16string_view name);

// Writes the sources of the package linked to `libraryPath` into `folder` and returns their
// file names in diagram order. The model file is opened first when it exists; then the first
// open model whose file name equals `modelFile` and in it the first package whose LibraryPath
// equals `libraryPath` (both ignoring case) are used. Each symbol of the package's default
// diagram whose class is Generated and has a stereotype gives one name: its code (a code
// with " : 1" without that tail; other " : " tails skip the symbol) plus the kind's
// extension. Its source is the class's "definition" template and CR LF CR LF, in the ANSI
// code page. No model, package or diagram gives no names. A name that is not a plain file
// name is listed but nothing is written for it; a file that cannot be written is left so.
std::vector<std::u16string> GenerateSources(const ObjectRef& application,
                                            std::u16string_view modelFile,
                                            std::u16string_view libraryPath,
                                            std::u16string_view folder);

// The log's text: for each name in order, the name, " - Different" when the exported or the
// generated file cannot be read (or the name is not a plain file name) or their sources
// differ, and CR LF.
std::u16string CompareSources(const std::vector<std::u16string>& names,
                              std::u16string_view exportedFolder,
                              std::u16string_view generatedFolder);

// The log's text as UTF-16LE without byte-order mark, written over `logFile`; throws
// std::runtime_error when it cannot be written.
void WriteLog(std::u16string_view logFile, std::u16string_view log);

// The run after the dialog's OK: ExportLibrary of the library into the exported folder (its
// failure is returned, nothing else happens), the sources, the comparison and the log.
Status RunTestCodeGeneration(automation::PluginHost& host, const ObjectRef& application,
                             std::u16string_view modelFile, std::u16string_view targetPath,
                             std::u16string_view libraryPath, const Folders& folders);

} // namespace kf::model::testcodegen
