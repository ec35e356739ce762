/*
 * Holds the table of the eleven script-object kinds and answers lookups by scanning it in table
 * order, so the first entry that matches wins. The tree-order list is built once, on its first
 * use, from each kind's treeOrder. The lookups differ only in the field they compare: stereotype,
 * entry-type letter, extension letter, image, or extension suffix.
 */
#include "kf/model/selection/kinds.h"

#include <array>

#include "kf/automation/names.h"

namespace kf::model::selection {

namespace {

// Each treeOrder value from 1 to 11 must occur exactly once, since MakeTreeOrder uses it as an
// index and a repeat would leave a slot null. The entry letters are not always the extension's
// letter: query uses 'y' but ".srq".
constexpr std::array<ObjectKind, 11> kKinds{{
    {u"application", u".sra", u'a', 2, 1},
    {u"window", u".srw", u'w', 3, 11},
    {u"userObject", u".sru", u'u', 4, 10},
    {u"function", u".srf", u'f', 5, 3},
    {u"structure", u".srs", u's', 6, 9},
    {u"proxyObject", u".srx", u'x', 7, 7},
    {u"menu", u".srm", u'm', 8, 4},
    {u"gridSheet", u".srd", u'd', 9, 2},
    {u"query", u".srq", u'y', 10, 8},
    {u"pipeline", u".srp", u'p', 11, 5},
    {u"project", u".srj", u'j', 12, 6},
}};

// The table sorted by its tree order, built once.
std::array<const ObjectKind*, kKinds.size()> MakeTreeOrder() {
    std::array<const ObjectKind*, kKinds.size()> order{};
    for (const ObjectKind& kind : kKinds)
        order[static_cast<std::size_t>(kind.treeOrder - 1)] = &kind;
    return order;
}

const ObjectKind* Find(auto&& matches) {
    for (const ObjectKind& kind : kKinds)
        if (matches(kind))
            return &kind;
    return nullptr;
}

} // namespace

std::span<const ObjectKind> Kinds() {
    return kKinds;
}

std::span<const ObjectKind* const> KindsInTreeOrder() {
    // A function-local static is initialised once, on the first call.
    static const std::array<const ObjectKind*, kKinds.size()> order = MakeTreeOrder();
    return order;
}

const ObjectKind* FindKind(std::u16string_view stereotype) {
    return Find([&](const ObjectKind& kind) { return kind.name == stereotype; });
}

const ObjectKind* KindOfEntryType(std::u16string_view typeText) {
    if (typeText.empty())
        return nullptr;
    // Only the first character is compared, and case matters: "window" maps to window, but
    // "Window" maps to nothing.
    return Find([&](const ObjectKind& kind) { return kind.letter == typeText.front(); });
}

const ObjectKind* KindOfSynchronisationType(std::u16string_view typeText) {
    if (typeText.size() < 3)
        return nullptr;
    const char16_t third = typeText[2];
    // The extension's third letter names the kind, except for proxies: a synchronisation never
    // carries one.
    return Find([&](const ObjectKind& kind) {
        // extension[3] is the letter after ".sr", so "srw" gives window and "srq" gives query.
        // proxyObject is excluded, so "srx" finds nothing.
        return kind.extension[3] == third && kind.name != u"proxyObject";
    });
}

const ObjectKind* KindOfImage(int image) {
    return Find([&](const ObjectKind& kind) { return kind.image == image; });
}

std::u16string EntryName(std::u16string_view code, std::u16string_view stereotype) {
    std::u16string name(code);
    if (const ObjectKind* kind = FindKind(stereotype))
        name += kind->extension;
    return name;
}

std::u16string_view CodeOfEntryName(std::u16string_view entryName) {
    for (const ObjectKind& kind : kKinds) {
        const std::size_t size = kind.extension.size();
        // The strict ">" keeps a bare extension such as ".srw" as its own code. Names that match
        // are cut by the extension's length, ignoring case.
        if (entryName.size() > size &&
            automation::EqualsNoCase(entryName.substr(entryName.size() - size), kind.extension))
            return entryName.substr(0, entryName.size() - size);
    }
    return entryName;
}

bool EntryNameMatchesCode(std::u16string_view entryName, std::u16string_view code) {
    return automation::EqualsNoCase(CodeOfEntryName(entryName), code);
}

bool IsUngeneratedStereotype(std::u16string_view stereotype) {
    // The comparison is exact, so "Control" does not count.
    return stereotype == u"control" || stereotype == u"binary";
}

} // namespace kf::model::selection
