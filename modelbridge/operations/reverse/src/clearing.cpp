// Clearing what a reverse replaces in an existing model: the packages of whole libraries
// (mode 3) or the classes of the chosen objects (modes 3 and 4).
#include <vector>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>

#include "kf/model/navigation.h"
#include "kf/model/reverse/reverse.h"
#include "kf/support/xmltext.h"

namespace kf::model::reverse {

namespace {

namespace xml = xercesc;
using automation::Call;
using automation::Failed;
using automation::Get;
using automation::Value;

// The parser's library for the length of one read; its count of users keeps the service's
// own use of it unharmed.
struct XercesInUse {
    // Initialize and Terminate run in pairs once per read, and the deleted copy operations keep it
    // that way.
    XercesInUse() { xml::XMLPlatformUtils::Initialize(); }
    ~XercesInUse() { xml::XMLPlatformUtils::Terminate(); }
    XercesInUse(const XercesInUse&) = delete;
    XercesInUse& operator=(const XercesInUse&) = delete;
};

// Direct element children only, in document order; text and other nodes are skipped.
std::vector<const xml::DOMElement*> ChildElements(const xml::DOMElement& parent) {
    std::vector<const xml::DOMElement*> out;
    for (const xml::DOMElement* e = parent.getFirstElementChild(); e;
         e = e->getNextElementSibling())
        out.push_back(e);
    return out;
}

} // namespace

// <KFLibrary path="lib1"/> gives whole true and no objects; with a <KFObject name="w_a.srw"/>
// child it gives whole false and objects {"w_a.srw"}. A library whose children are all of other
// names is not whole but lists no objects.
std::vector<LibraryChoice> ReadLibraryChoices(std::u16string_view description) {
    std::vector<LibraryChoice> out;
    try {
        // The parser stays initialised for both the parse and the callback that reads the DOM.
        XercesInUse xerces;
        const auto parsed =
            support::ParseXmlText(description, "reverse", [&](const xml::DOMElement& root) {
                // A root other than KFTarget gives no choices.
                if (std::u16string_view(root.getTagName()) != u"KFTarget")
                    return;
                for (const auto* library : ChildElements(root)) {
                    if (std::u16string_view(library->getTagName()) != u"KFLibrary")
                        continue;
                    LibraryChoice choice{std::u16string(support::XmlAttribute(*library, u"path")),
                                         library->getFirstElementChild() == nullptr,
                                         {}};
                    for (const auto* object : ChildElements(*library))
                        if (std::u16string_view(object->getTagName()) == u"KFObject")
                            choice.objects.emplace_back(support::XmlAttribute(*object, u"name"));
                    out.push_back(std::move(choice));
                }
            });
        // A failure inside the walk leaves nothing half read.
        if (parsed != support::XmlTextResult::Parsed)
            out.clear();
    } catch (const xml::XMLException&) {
        // A parser exception also yields an empty list.
        out.clear();
    }
    return out;
}

namespace {

// The entry names of a library of the target; none when a step fails.
std::vector<std::u16string> LibraryEntries(PluginHost& host, std::u16string_view targetPath,
                                           std::u16string_view libraryPath) {
    std::vector<std::u16string> names;
    std::unique_ptr<automation::HostWorkspace> workspace;
    std::unique_ptr<automation::HostTarget> target;
    std::unique_ptr<automation::HostLibrary> library;
    std::unique_ptr<automation::HostEntries> entries;
    // The chain stops at the first failed or null step and returns no names.
    if (Failed(host.GetWorkspace(workspace)) || !workspace ||
        Failed(workspace->OpenTarget(targetPath, target)) || !target ||
        Failed(target->FindLibrary(libraryPath, library)) || !library ||
        Failed(library->GetEntries(entries)) || !entries)
        return names;
    std::optional<automation::HostEntry> entry;
    // Reading stops at the first status other than kOk or at an empty entry.
    while (entries->Next(entry) == automation::kOk && entry)
        names.push_back(std::move(entry->name));
    return names;
}

} // namespace

void ClearSelected(PluginHost& host, const ObjectRef& model, std::u16string_view targetPath,
                   std::u16string_view description, std::int32_t mode) {
    // The Packages collection is read again for each library, since earlier removals change it.
    for (const LibraryChoice& choice : ReadLibraryChoices(description)) {
        // The matching packages first: removing one changes the collection's indexes.
        std::vector<ObjectRef> packages;
        const ObjectRef list = Get(model, u"Packages").AsObject();
        const std::int32_t count = Get(list, u"Count").AsInt();
        for (std::int32_t i = 0; i < count; ++i) {
            ObjectRef package = Get(list, u"Item", {Value(i)}).AsObject();
            // Compared exactly, unlike the case-insensitive matches used elsewhere.
            if (Call(package, u"GetExtendedAttribute", {Value(u"LibraryPath")}).AsString() ==
                choice.path)
                packages.push_back(std::move(package));
        }
        for (const ObjectRef& package : packages) {
            // A library that lists objects has those classes removed in any mode; RemoveClass's
            // result is ignored.
            if (!choice.whole) {
                for (const auto& name : choice.objects)
                    RemoveClass(package, name);
            } else if (mode == kModeReplacePackages) {
                const ObjectRef diagram = Get(package, u"DefaultDiagram").AsObject();
                std::uint64_t window = 0;
                // The diagram window is closed only when the host finds one for it.
                if (diagram &&
                    host.FindViewWindow(Get(model, u"FileName").AsString(),
                                        DiagramDescription(model, diagram),
                                        window) == automation::kOk &&
                    window)
                    host.CloseViewWindow(window);
                // The collection is fetched again and the package itself is removed.
                Call(Get(model, u"Packages").AsObject(), u"Remove", {Value(package), Value(true)});
            } else if (mode == kModeReplaceClasses) {
                for (const auto& name : LibraryEntries(host, targetPath, choice.path))
                    RemoveClass(package, name);
            }
        }
    }
}

} // namespace kf::model::reverse
