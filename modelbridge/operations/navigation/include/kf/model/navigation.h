// Diagram navigation in the modelling tool: from a link or a linked target to the class
// diagram of a model or package, and to one symbol in it. Each walk drives the tool's
// `Application` by automation and lets kf::automation::AutomationError through to the
// operation that called it, which shows its text.
#pragma once

#include <string_view>

#include <string>

#include "kf/automation/automation.h"
#include "kf/automation/hostcontract.h"

namespace kf::model {

using automation::ObjectRef;

// A plug-in link to a package: among the models already open (no file is opened), the first
// whose file name equals `modelFile` ignoring case; there, with an empty `package`, the
// model's own default diagram (only when the model has a package), otherwise the default
// diagram of the first package whose Name equals `package` ignoring case. The diagram is
// opened (OpenView) and returned; null when nothing matched.
ObjectRef OpenPackageDiagram(const ObjectRef& application, std::u16string_view modelFile,
                             std::u16string_view package);

// A plug-in link to a symbol: opens the diagram as OpenPackageDiagram does, then centres the
// first symbol of it whose Name equals `symbol` ignoring case (CenterAndScaleView at 100%).
// Returns the symbol centred, or null.
ObjectRef SelectSymbol(const ObjectRef& application, std::u16string_view modelFile,
                       std::u16string_view package, std::u16string_view symbol);

// The diagram linked to a target or library, among the open models: in the first model whose
// file name equals `modelFile` ignoring case, with an empty `libraryPath` the model's own
// default diagram (only when the model has a package), otherwise the default diagram of the
// first package whose extended attribute LibraryPath equals `libraryPath` ignoring case.
// The diagram is opened and returned; null when nothing matched.
ObjectRef OpenLinkedDiagram(const ObjectRef& application, std::u16string_view modelFile,
                            std::u16string_view libraryPath);

// The text the IDE knows a diagram's window by: the model's Name, the diagram's
// ObjectLocation without its first 7 characters ("<Model>"; nothing when the location is
// shorter than 8), ", " and the diagram's Name.
std::u16string DiagramDescription(const ObjectRef& model, const ObjectRef& diagram);

// From a script object to its class: the model file is opened when it exists; in each open
// model of that file (ignoring case), each package whose LibraryPath equals `libraryPath`
// ignoring case has its default diagram opened and its window, when the IDE shows one, made
// the active child of its frame; the first symbol whose Code is the code the object's entry
// name stands for (ignoring case) is centred (CenterAndScaleView at 100%) and returned. Null
// when no symbol matched.
ObjectRef FindInDiagram(automation::PluginHost& host, const ObjectRef& application,
                        std::u16string_view modelFile, std::u16string_view libraryPath,
                        std::u16string_view objectName);

} // namespace kf::model
