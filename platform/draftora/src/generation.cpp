/*
 * Writes script-object source for selected classes of a model into library files. Generate reads
 * the selection description and rejects one that names libraries. Resolve then turns the named
 * packages and class codes into picks grouped by library file. Each library is loaded when it
 * exists, the picks are put into it after its stored entries, and it is saved. A class's source is
 * its own "definition" extended attribute, or else the text DefaultDefinition builds from its
 * code, stereotype, attributes and operations. ScriptKindOf maps a stereotype to the extension and
 * letter of the fixed kKinds table.
 */
#include "kf/draftora/generation.h"

#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "kf/automation/names.h"
#include "kf/draftora/selection.h"
#include "kf/pluginhost/store.h"
#include "kf/support/utf16.h"

namespace kf::draftora {
namespace {

// Stereotypes are matched case-sensitively against these names. The entry name is the class code
// plus the extension, and the entry type is the letter, a space and the name: a class "w_main" of
// stereotype "window" becomes entry "w_main.srw" of type "w window".
constexpr ScriptKind kKinds[] = {
    {u"application", u".sra", u'a'}, {u"window", u".srw", u'w'},    {u"userObject", u".sru", u'u'},
    {u"function", u".srf", u'f'},    {u"structure", u".srs", u's'}, {u"proxyObject", u".srx", u'x'},
    {u"menu", u".srm", u'm'},        {u"gridSheet", u".srd", u'd'}, {u"query", u".srq", u'y'},
    {u"pipeline", u".srp", u'p'},    {u"project", u".srj", u'j'},
};

// Every generated line ends with CR LF, the last one included.
constexpr std::u16string_view kLine = u"\r\n";

std::u16string Text(const Node& n, std::u16string_view field) {
    return n.Field(field).AsString();
}

// A class to write and the library it goes to.
struct Pick {
    NodeRef cls;
    const ScriptKind* kind;
};
struct LibraryPicks {
    std::filesystem::path path;
    std::vector<Pick> picks;
};

// The package's library: its LibraryPath, else the target's folder, the package code and
// ".kfl".
std::filesystem::path LibraryOf(const Node& package, const std::filesystem::path& target) {
    // A package's own LibraryPath wins and is taken as it stands, even when relative; it is not
    // joined to the target's folder.
    auto own = package.Ext(u"LibraryPath");
    if (!own.empty())
        return kf::pluginhost::TextPath(own);
    // For example, target "/out/app" and package code "core" give "/out/core.kfl".
    return target.parent_path() / kf::pluginhost::TextPath(Text(package, u"Code") + u".kfl");
}

// A code as a generation tree lists it: "x : 1" is the first symbol of class "x"; any other
// " : " tail marks a further symbol and names no class.
std::optional<std::u16string> ClassCode(std::u16string_view listed) {
    // "x" gives "x", "x : 1" gives "x", and "x : 2" gives nothing, which Resolve reports as no
    // such class.
    auto tail = listed.find(u" : ");
    if (tail == std::u16string_view::npos)
        return std::u16string(listed);
    if (listed.substr(tail) != u" : 1")
        return std::nullopt;
    return std::u16string(listed.substr(0, tail));
}

// An exact match is looked for first, so with classes "Main" and "main" both present, "main" finds
// its own class. Only when no code matches exactly does the first case-insensitive match count.
NodeRef FindClass(const Node& package, std::u16string_view code) {
    for (const auto& c : package.classes)
        if (Text(*c, u"Code") == code)
            return c;
    for (const auto& c : package.classes)
        if (kf::automation::EqualsNoCase(Text(*c, u"Code"), code))
            return c;
    return nullptr;
}

// What the selection names, library by library; false with `why` when it names something
// the model lacks or a class that is no script object.
bool Resolve(const Node& model, const Selection& selection, std::vector<LibraryPicks>& out,
             std::string& why) {
    // An empty target gives an empty path; `add` refuses such packages unless they have a
    // LibraryPath of their own.
    const auto target = kf::pluginhost::TextPath(selection.target);
    auto add = [&](const Node& package, const NodeRef& cls, const ScriptKind* kind) {
        if (selection.target.empty() && package.Ext(u"LibraryPath").empty()) {
            // Without a target there is no folder to put the library in.
            why = "package " + kf::support::Utf16ToUtf8(Text(package, u"Name")) +
                  " has no library path and the target none";
            return false;
        }
        auto path = LibraryOf(package, target);
        // Libraries are merged by their case-folded, normalized generic path, so "out/A.kfl" and
        // "out/./a.kfl" share one LibraryPicks. The spelling seen first is the one kept and
        // written.
        auto key = kf::automation::FoldCase(path.lexically_normal().generic_u16string());
        LibraryPicks* library = nullptr;
        for (auto& l : out)
            if (kf::automation::FoldCase(l.path.lexically_normal().generic_u16string()) == key)
                library = &l;
        if (!library)
            library = &out.emplace_back(LibraryPicks{path, {}});
        // A class picked twice, for example listed by code inside a package that was also taken
        // whole, is written once under the kind of its first pick.
        for (const auto& p : library->picks)
            if (p.cls == cls)
                return true;
        library->picks.push_back({cls, kind});
        return true;
    };
    // Every generated class of the package whose stereotype is a script kind.
    auto addAll = [&](const Node& package) {
        // Classes that are not marked Generated, or whose stereotype is no script kind, are passed
        // over silently here. A class named explicitly below must have a script kind but need not
        // be Generated.
        for (const auto& c : package.classes)
            if (c->Field(u"Generated").AsBool())
                if (const auto* kind = ScriptKindOf(Text(*c, u"Stereotype")))
                    if (!add(package, c, kind))
                        return false;
        return true;
    };
    // With `all` set, any packages listed in the selection are ignored.
    if (selection.all) {
        for (const auto& p : model.packages)
            if (!addAll(*p))
                return false;
        return true;
    }
    for (const auto& wanted : selection.packages) {
        NodeRef package;
        // Package names compare exactly, case included, and the first package with the name wins.
        for (const auto& p : model.packages)
            if (!package && Text(*p, u"Name") == wanted.name)
                package = p;
        if (!package) {
            why = "no package " + kf::support::Utf16ToUtf8(wanted.name);
            return false;
        }
        // An empty class list takes every generated script class of the package; otherwise only
        // the listed codes are taken.
        if (wanted.classes.empty() && !addAll(*package))
            return false;
        for (const auto& listed : wanted.classes) {
            auto code = ClassCode(listed);
            NodeRef cls = code ? FindClass(*package, *code) : nullptr;
            if (!cls) {
                why = "no class " + kf::support::Utf16ToUtf8(listed) + " in package " +
                      kf::support::Utf16ToUtf8(wanted.name);
                return false;
            }
            const auto* kind = ScriptKindOf(Text(*cls, u"Stereotype"));
            if (!kind) {
                why = "class " + kf::support::Utf16ToUtf8(listed) + " is of no script kind";
                return false;
            }
            // `add` fails only when neither the package nor the selection gives a place for the
            // library.
            if (!add(*package, cls, kind))
                return false;
        }
    }
    return true;
}

} // namespace

// A linear, case-sensitive scan of kKinds; an empty or unlisted stereotype gives null.
const ScriptKind* ScriptKindOf(std::u16string_view stereotype) {
    for (const auto& k : kKinds)
        if (k.name == stereotype)
            return &k;
    return nullptr;
}

// The class's stereotype is the ancestor, or "nonvisualobject" when it is empty. The output is a
// forward block, then a type block with one line per attribute, then a prototypes block only when
// the class has operations. For example, an attribute with empty DataType, Name "count" and
// InitialValue "0" gives "any count = 0", and an operation whose ReturnType is "void" gives
// "public subroutine Name ()".
std::u16string DefaultDefinition(const Node& cls) {
    const auto code = Text(cls, u"Code");
    auto ancestor = Text(cls, u"Stereotype");
    if (ancestor.empty())
        ancestor = u"nonvisualobject";
    const std::u16string head = u"global type " + code + u" from " + ancestor;
    std::u16string out;
    auto line = [&](std::u16string_view text) { (out += text) += kLine; };
    line(u"forward");
    line(head);
    line(u"end type");
    line(u"end forward");
    line(u"");
    line(head);
    for (const auto& a : cls.attributes) {
        auto type = Text(*a, u"DataType");
        auto text = (type.empty() ? u"any" : type) + u" " + Text(*a, u"Name");
        if (auto initial = Text(*a, u"InitialValue"); !initial.empty())
            text += u" = " + initial;
        line(text);
    }
    line(u"end type");
    if (!cls.operations.empty()) {
        line(u"");
        line(u"forward prototypes");
        for (const auto& o : cls.operations) {
            auto returns = Text(*o, u"ReturnType");
            line(returns.empty() || returns == u"void"
                     ? u"public subroutine " + Text(*o, u"Name") + u" ()"
                     : u"public function " + returns + u" " + Text(*o, u"Name") + u" ()");
        }
        line(u"end prototypes");
    }
    return out;
}

// The object's own extended attribute always wins. Only a Class asked for "definition" (in any
// case) with no value of its own falls back to DefaultDefinition; every other unset name yields an
// empty string.
std::u16string EvaluateTemplate(std::u16string_view name, const Node& object) {
    auto own = object.Ext(name);
    if (own.empty() && object.kind() == Kind::Class &&
        kf::automation::EqualsNoCase(name, u"definition"))
        return DefaultDefinition(object);
    return own;
}

// When the description does not read or Resolve fails, ok stays false with `why` set and nothing
// is written.
GenerateOutcome Generate(const Node& model, std::u16string_view description) {
    GenerateOutcome outcome;
    auto selection = ReadSelection(description, outcome.why);
    if (!selection)
        return outcome;
    // The same description format serves reading libraries, so KFLibrary elements are refused here
    // rather than ignored.
    if (!selection->libraries.empty()) {
        outcome.why = "KFLibrary elements name what to read, not what to write";
        return outcome;
    }
    std::vector<LibraryPicks> libraries;
    if (!Resolve(model, *selection, libraries, outcome.why))
        return outcome;

    // ok is set before the writes so that any failing library clears it. Every library is still
    // attempted, `why` keeps only the first failure's message, and `written` counts only libraries
    // that saved.
    outcome.ok = true;
    for (const auto& l : libraries) {
        try {
            std::error_code ec;
            // A library that is not there yet starts empty; one that does not read stays as
            // it is rather than being replaced by what this call writes.
            // The library keeps the path as given (the loaded one names its file by its
            // narrow form).
            kf::pluginhost::Library library(l.path);
            // exists with an error_code treats an unreadable status as absent. A Load that throws
            // reaches the catch before Save, so that file is left as it was.
            if (std::filesystem::exists(l.path, ec)) {
                const auto stored = kf::pluginhost::Library::Load(l.path);
                for (const auto& e : stored.Entries())
                    library.Put(e);
            }
            // The picks are put after the stored entries have been copied in, so a pick meets any
            // stored entry of its name already in the library.
            for (const auto& p : l.picks)
                library.Put(
                    {Text(*p.cls, u"Code") + std::u16string(p.kind->extension),
                     std::u16string(1, p.kind->letter) + u" " + std::u16string(p.kind->name),
                     EvaluateTemplate(u"definition", *p.cls)});
            library.Save();
            // Counts picks rather than changed entries: a library with three picks adds 3 even
            // when all three were already stored.
            outcome.written += static_cast<int>(l.picks.size());
        } catch (const std::exception& e) {
            if (outcome.ok)
                outcome.why = e.what();
            outcome.ok = false;
        }
    }
    return outcome;
}

} // namespace kf::draftora
