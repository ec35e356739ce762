/*
 * Reads script objects out of stored libraries into a model as classes. Reverse parses the
 * selection description, and Resolve turns its libraries into lists of entries to read. For each
 * library, a package is found by its LibraryPath extended attribute or created along with a class
 * diagram. Each entry becomes a Class node whose attributes and operations ReadMembers pulls from
 * the entry's source text. A class with the same code is replaced in its slot, and its diagram
 * symbol is pointed at the new class.
 */
#include "kf/draftora/reverse.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "kf/automation/names.h"
#include "kf/draftora/generation.h"
#include "kf/draftora/selection.h"
#include "kf/draftora/tool.h"
#include "kf/pluginhost/store.h"
#include "kf/support/utf16.h"

namespace kf::draftora {
namespace {

using kf::automation::EqualsNoCase;

// Order matters: KindOfLetter and EntryCode both take the first kind that matches.
constexpr std::u16string_view kKindNames[] = {
    u"application", u"window",    u"userObject", u"function", u"structure", u"proxyObject",
    u"menu",        u"gridSheet", u"query",      u"pipeline", u"project"};

// Picks the kind whose letter equals the first character of the entry's type, e.g. type "w..."
// gives the kind whose letter is 'w'; an empty type gives nullptr, and each listed name must be
// known to ScriptKindOf, since its result is dereferenced.
const ScriptKind* KindOfLetter(std::u16string_view type) {
    if (type.empty())
        return nullptr;
    for (auto name : kKindNames)
        if (const auto* kind = ScriptKindOf(name); kind->letter == type.front())
            return kind;
    return nullptr;
}

// Strips only spaces and tabs, so "  x \t" becomes "x" and an all-blank line becomes empty.
std::u16string Trim(std::u16string_view s) {
    const auto first = s.find_first_not_of(u" \t");
    if (first == std::u16string_view::npos)
        return {};
    const auto last = s.find_last_not_of(u" \t");
    return std::u16string(s.substr(first, last - first + 1));
}

// Splits on LF and drops a CR before it, so CRLF text reads the same; a final newline adds no
// empty line, but "a\n\nb" keeps an empty middle line.
std::vector<std::u16string> Lines(std::u16string_view source) {
    std::vector<std::u16string> out;
    std::size_t pos = 0;
    while (pos < source.size()) {
        auto end = source.find(u'\n', pos);
        if (end == std::u16string_view::npos)
            end = source.size();
        auto line = source.substr(pos, end - pos);
        if (!line.empty() && line.back() == u'\r')
            line.remove_suffix(1);
        out.push_back(Trim(line));
        pos = end + 1;
    }
    return out;
}

bool StartsWith(std::u16string_view s, std::u16string_view prefix) {
    return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

struct Member {
    std::u16string name, type, initial;
};

// The members a source declares: the instance variables of its type block (the second
// "global type" block; the first is the forward declaration) and the prototypes.
void ReadMembers(std::u16string_view source, std::vector<Member>& attributes,
                 std::vector<Member>& operations) {
    // Outside scans for markers; Type reads instance variables until "end type"; Prototypes reads
    // declarations until "end prototypes".
    enum class Part { Outside, Type, Prototypes } part = Part::Outside;
    int typeBlocks = 0;
    bool forward = false;
    for (const auto& line : Lines(source)) {
        // The forward flag is tested before ++typeBlocks, so a "global type" inside forward...end
        // forward is not counted, and only the first one outside opens Type; later blocks are
        // skipped.
        if (part == Part::Outside) {
            if (EqualsNoCase(line, u"forward"))
                forward = true;
            else if (EqualsNoCase(line, u"end forward"))
                forward = false;
            else if (EqualsNoCase(line, u"forward prototypes"))
                part = Part::Prototypes;
            else if (StartsWith(line, u"global type ") && !forward && ++typeBlocks == 1)
                part = Part::Type;
            continue;
        }
        // Only the end marker of the current part closes it, so "end type" inside prototypes is
        // read as a line.
        if (EqualsNoCase(line, part == Part::Type ? u"end type" : u"end prototypes")) {
            part = Part::Outside;
            continue;
        }
        if (line.empty())
            continue;
        if (part == Part::Type) {
            Member m;
            std::u16string_view rest = line;
            // The split is at the first " = ", e.g. "integer ii_count = 5" gives initial "5" and
            // leaves "integer ii_count".
            if (auto eq = rest.find(u" = "); eq != std::u16string_view::npos) {
                m.initial = Trim(rest.substr(eq + 3));
                rest = rest.substr(0, eq);
            }
            // The type is the text before the first space and the name is the rest, so the example
            // gives type "integer" and name "ii_count"; a line with no space is skipped.
            auto blank = rest.find(u' ');
            if (blank == std::u16string_view::npos)
                continue;
            m.type = Trim(rest.substr(0, blank));
            m.name = Trim(rest.substr(blank + 1));
            attributes.push_back(std::move(m));
        } else {
            // public function <type> <name> (...) / public subroutine <name> (...)
            std::u16string_view rest = line;
            // The parameter list is dropped before the split; runs of spaces add no empty words
            // because of the end > pos test.
            if (auto paren = rest.find(u'('); paren != std::u16string_view::npos)
                rest = rest.substr(0, paren);
            std::vector<std::u16string> words;
            std::size_t pos = 0;
            while (pos < rest.size()) {
                auto end = rest.find(u' ', pos);
                if (end == std::u16string_view::npos)
                    end = rest.size();
                if (end > pos)
                    words.emplace_back(rest.substr(pos, end - pos));
                pos = end + 1;
            }
            auto at = std::find_if(words.begin(), words.end(), [](const std::u16string& w) {
                return EqualsNoCase(w, u"function") || EqualsNoCase(w, u"subroutine");
            });
            if (at == words.end())
                continue;
            const bool function = EqualsNoCase(*at, u"function");
            // Words after the keyword must be exactly type and name for a function, or just the
            // name for a subroutine, e.g. "public function string of_name (long al_id)" leaves 2
            // and gives type "string" and name "of_name".
            const auto left = static_cast<std::size_t>(words.end() - at) - 1;
            if (left != (function ? 2u : 1u))
                continue;
            Member m;
            m.type = function ? *(at + 1) : u"";
            m.name = words.back();
            operations.push_back(std::move(m));
        }
    }
}

// Builds a new class marked Generated, with parent set but not added to package.classes; the
// caller decides where it goes.
NodeRef NewClass(Node& package, const std::u16string& code, std::u16string_view stereotype,
                 std::u16string_view source) {
    auto cls = NewNode(package.tool(), Kind::Class);
    // The package must be owned by a shared_ptr for shared_from_this to work.
    cls->parent = package.shared_from_this();
    cls->SetField(u"Name", Value(code));
    cls->SetField(u"Code", Value(code));
    cls->SetField(u"Stereotype", Value(std::u16string(stereotype)));
    cls->SetField(u"Generated", Value(true));
    std::vector<Member> attributes, operations;
    ReadMembers(source, attributes, operations);
    for (auto& a : attributes) {
        auto n = NewNode(package.tool(), Kind::Attribute);
        n->parent = cls;
        n->SetField(u"Name", Value(a.name));
        n->SetField(u"Code", Value(a.name));
        n->SetField(u"DataType", Value(a.type));
        // InitialValue is set only when the source gave one, so for other attributes Field returns
        // an empty Value.
        if (!a.initial.empty())
            n->SetField(u"InitialValue", Value(a.initial));
        cls->attributes.push_back(n);
    }
    for (auto& o : operations) {
        auto n = NewNode(package.tool(), Kind::Operation);
        n->parent = cls;
        n->SetField(u"Name", Value(o.name));
        n->SetField(u"Code", Value(o.name));
        if (!o.type.empty())
            n->SetField(u"ReturnType", Value(o.type));
        cls->operations.push_back(n);
    }
    return cls;
}

// Uses the file stem, e.g. "lib/shop.lib" gives "shop", and falls back to "Package" when the stem
// is empty.
std::u16string PackageName(std::u16string_view libraryPath) {
    auto name = kf::pluginhost::TextPath(libraryPath).stem().u16string();
    return name.empty() ? std::u16string(u"Package") : name;
}

// One entry to read and the package it goes to.
struct Pick {
    kf::pluginhost::Entry entry;
    // The type named in the selection, or the kind's name when none was given.
    std::u16string stereotype;
};
// A library path with the entries chosen from it, in the order they will be read.
struct LibraryPicks {
    std::u16string path;
    std::vector<Pick> picks;
};

// Any DRPackage fails the whole call. On failure `out` keeps the libraries already resolved, but
// Reverse returns before using it.
bool Resolve(const Selection& selection, std::vector<LibraryPicks>& out, std::string& why) {
    if (!selection.packages.empty()) {
        why = "DRPackage elements name what to write, not what to read";
        return false;
    }
    for (const auto& wanted : selection.libraries) {
        LibraryPicks library{wanted.path, {}};
        try {
            const auto stored =
                kf::pluginhost::Library::Load(kf::pluginhost::TextPath(wanted.path));
            // Entries whose type letter matches no known kind are dropped silently, both when
            // reading all entries and when reading named ones.
            auto add = [&](const kf::pluginhost::Entry& e, std::u16string_view type) {
                const auto* kind = KindOfLetter(e.type);
                if (!kind)
                    return; // not a script object of a known kind
                library.picks.push_back(
                    {e, type.empty() ? std::u16string(kind->name) : std::u16string(type)});
            };
            // With no objects listed, every entry of a known kind is taken; otherwise only the
            // listed ones, in selection order.
            if (wanted.objects.empty())
                for (const auto& e : stored.Entries())
                    add(e, u"");
            for (const auto& o : wanted.objects) {
                const auto* e = stored.Find(o.name);
                // One missing named entry fails the whole resolve, naming the entry and the
                // library.
                if (!e) {
                    why = "no entry " + kf::support::Utf16ToUtf8(o.name) + " in " +
                          kf::support::Utf16ToUtf8(wanted.path);
                    return false;
                }
                add(*e, o.type);
            }
        } catch (const std::exception& e) {
            // Load errors arrive as exceptions and become the reason text.
            why = e.what();
            return false;
        }
        // A library is kept even when it yields no picks, so its package is still found or made.
        out.push_back(std::move(library));
    }
    return true;
}

} // namespace

// Strips the first kind extension that ends the name, ignoring case, and only when the name is
// longer than the extension, so a name that is only an extension stays whole; a name with no known
// extension is returned unchanged.
std::u16string_view EntryCode(std::u16string_view entryName) {
    for (auto name : kKindNames) {
        const auto extension = ScriptKindOf(name)->extension;
        if (entryName.size() > extension.size() &&
            EqualsNoCase(entryName.substr(entryName.size() - extension.size()), extension))
            return entryName.substr(0, entryName.size() - extension.size());
    }
    return entryName;
}

// outcome.ok stays false with `why` set when parsing or resolving fails, and the model is touched
// only after both succeed.
ReverseOutcome Reverse(Node& model, std::u16string_view description) {
    ReverseOutcome outcome;
    auto selection = ReadSelection(description, outcome.why);
    if (!selection)
        return outcome;
    std::vector<LibraryPicks> libraries;
    if (!Resolve(*selection, libraries, outcome.why))
        return outcome;

    for (const auto& l : libraries) {
        NodeRef package;
        // Packages are matched by the stored LibraryPath, ignoring case, and the first match is
        // kept.
        for (const auto& p : model.packages)
            if (!package && EqualsNoCase(p->Ext(u"LibraryPath"), l.path))
                package = p;
        // A new package gets one diagram named ClassDiagram_1, so its classes get symbols.
        if (!package) {
            package = NewNode(model.tool(), Kind::Package);
            package->parent = model.shared_from_this();
            const auto name = PackageName(l.path);
            package->SetField(u"Name", Value(name));
            package->SetField(u"Code", Value(name));
            package->SetExt(u"LibraryPath", l.path);
            package->diagram = NewNode(model.tool(), Kind::Diagram);
            package->diagram->parent = package;
            package->diagram->SetField(u"Name", Value(u"ClassDiagram_1"));
            model.packages.push_back(package);
        }
        for (const auto& p : l.picks) {
            const std::u16string code(EntryCode(p.entry.name));
            // The class is built before the lookup; existing classes are matched on Code, ignoring
            // case.
            auto cls = NewClass(*package, code, p.stereotype, p.entry.source);
            auto& classes = package->classes;
            auto old = std::find_if(classes.begin(), classes.end(), [&](const NodeRef& c) {
                return EqualsNoCase(c->Field(u"Code").AsString(), code);
            });
            NodeRef replaced;
            if (old != classes.end()) {
                replaced = *old;
                *old = cls; // in its place, so the package keeps its order
            } else {
                classes.push_back(cls);
            }
            // An existing package with no diagram gets no symbols.
            if (auto& diagram = package->diagram) {
                NodeRef symbol;
                // A symbol is reused only when a class is replaced: the one that showed the old
                // class is pointed at the new one, so its place on the diagram is kept; the last
                // such symbol wins.
                for (const auto& s : diagram->symbols)
                    if (replaced && s->target.lock() == replaced)
                        symbol = s;
                if (!symbol) {
                    symbol = NewNode(model.tool(), Kind::Symbol);
                    symbol->parent = diagram;
                    diagram->symbols.push_back(symbol);
                }
                symbol->target = cls;
            }
            // Replacements count as read, as new classes do.
            ++outcome.read;
        }
    }
    outcome.ok = true;
    return outcome;
}

} // namespace kf::draftora
