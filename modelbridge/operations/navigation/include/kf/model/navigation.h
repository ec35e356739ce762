// Diagram navigation in the modelling tool: from a link or a linked target to the class
// diagram of a model or package, and to one symbol in it. Each walk drives the tool's
// `Application` by automation and lets kf::automation::AutomationError through to the
// operation that called it, which shows its text.
#pragma once

#include <string_view>

#include "kf/automation/automation.h"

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

} // namespace kf::model
