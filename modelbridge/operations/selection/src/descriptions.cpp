/*
 * Builds the selection description texts by appending to one UTF-16 string, with every attribute
 * value passed through EscapeAttribute. Each description opens with a KFTarget element. The
 * generation and reverse texts then go over the tree's level-1 groups and level-2 members through
 * AppendGroups, so both share one layout and differ only in the DescriptionForm they pass. The
 * single-object text writes its one library and one object directly, without a tree.
 */
#include "kf/model/selection/descriptions.h"

#include "kf/model/selection/kinds.h"

namespace kf::model::selection {

namespace {

// Appends `name='value'` with the value escaped, after a blank.
void AppendAttribute(std::u16string& out, std::u16string_view name, std::u16string_view value) {
    // Writes a blank, then name='value'. With name "path" and value "a&b", it appends "
    // path='a&amp;b'".
    out += u' ';
    out += name;
    out += u"='";
    out += EscapeAttribute(value);
    out += u'\'';
}

void AppendTargetStart(std::u16string& out, std::u16string_view path, bool empty) {
    // With `empty` the target closes itself, as in <KFTarget path='x'/>. Otherwise it stays open,
    // and the caller must append the matching </KFTarget>.
    out += u"<KFTarget";
    AppendAttribute(out, u"path", path);
    out += empty ? u"/>" : u">";
}

// How a description writes what lies below KFTarget: a group (a package, a library) checked
// whole is one empty element, a partly checked one holds an element for each checked member.
struct DescriptionForm {
    std::u16string_view group;    // DRPackage, KFLibrary
    std::u16string_view groupKey; // the attribute that holds the group's text
    std::u16string_view member;   // DRObject, KFObject
    // Only the reverse form sets this, because generation objects carry no type.
    bool memberType;              // a member's kind in `type`
};

// Appends the groups of the tree's checked items and closes the target.
void AppendGroups(std::u16string& out, const SelectionTree& tree, const DescriptionForm& form) {
    // The root's children are the groups, meaning packages or libraries. A group that is neither
    // checked nor partially selected writes nothing.
    for (const SelectionTree::ItemId group : tree.Children(SelectionTree::kRoot)) {
        const bool whole = tree.IsChecked(group);
        if (!whole && !tree.IsPartiallySelected(group))
            continue;
        out += u'<';
        out += form.group;
        AppendAttribute(out, form.groupKey, tree.At(group).text);
        // A group that is checked whole stands for all its members, so none of them is listed.
        if (whole) {
            out += u"/>";
            continue;
        }
        out += u'>';
        // Only direct children are looked at, and only the checked ones are written. For library
        // "x.kfl" with entry "w_order.srw" (image 3) checked, this gives <KFLibrary
        // path='x.kfl'><KFObject name='w_order.srw' type='window'/></KFLibrary>.
        for (const SelectionTree::ItemId member : tree.Children(group)) {
            if (!tree.IsChecked(member))
                continue;
            out += u'<';
            out += form.member;
            AppendAttribute(out, u"name", tree.At(member).text);
            if (form.memberType) {
                const ObjectKind* kind = KindOfImage(tree.At(member).image);
                // An image outside the kind table still writes the attribute, as type=''.
                AppendAttribute(out, u"type", kind ? kind->name : std::u16string_view{});
            }
            out += u"/>";
        }
        out += u"</";
        out += form.group;
        out += u'>';
    }
    // The target is closed even when no group was written.
    out += u"</KFTarget>";
}

} // namespace

std::u16string EscapeAttribute(std::u16string_view value) {
    std::u16string out;
    // The output is at least as long as the input, since each character is either kept or replaced
    // by a longer entity.
    out.reserve(value.size());
    for (const char16_t c : value) {
        switch (c) {
        case u'&':
            out += u"&amp;";
            break;
        case u'<':
            out += u"&lt;";
            break;
        case u'\'':
            out += u"&apos;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::u16string GenerationDescription(const SelectionTree& tree, std::u16string_view targetFile) {
    std::u16string out;
    // Empty() is tested first because IsChecked on a tree without items would read a root that is
    // not there.
    if (!tree.Empty() && tree.IsChecked(SelectionTree::kRoot)) {
        AppendTargetStart(out, targetFile, true);
        return out;
    }
    AppendTargetStart(out, targetFile, false);
    // A tree without items yields an open and closed target with nothing inside: <KFTarget
    // path='…'></KFTarget>.
    if (tree.Empty()) {
        out += u"</KFTarget>";
        return out;
    }
    AppendGroups(out, tree, {u"DRPackage", u"name", u"DRObject", false});
    return out;
}

std::u16string ReverseDescription(const SelectionTree& tree, std::u16string_view targetPath) {
    std::u16string out;
    // An empty result is what RunReverse treats as nothing chosen. It then returns kOk without
    // touching any file.
    if (!tree.AnyCheckedBelowRoot())
        return out;
    AppendTargetStart(out, targetPath, false);
    AppendGroups(out, tree, {u"KFLibrary", u"path", u"KFObject", true});
    return out;
}

std::u16string SingleObjectDescription(std::u16string_view targetPath,
                                       std::u16string_view libraryPath,
                                       std::u16string_view entryName, std::u16string_view kind) {
    std::u16string out;
    // The library path, entry name and kind are written exactly as received. No lookup in the kind
    // table happens here.
    AppendTargetStart(out, targetPath, false);
    out += u"<KFLibrary";
    AppendAttribute(out, u"path", libraryPath);
    out += u"><KFObject";
    AppendAttribute(out, u"name", entryName);
    AppendAttribute(out, u"type", kind);
    out += u"/></KFLibrary></KFTarget>";
    return out;
}

} // namespace kf::model::selection
