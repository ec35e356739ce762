#include "kf/model/selection/descriptions.h"

#include "kf/model/selection/kinds.h"

namespace kf::model::selection {

namespace {

// Appends `name='value'` with the value escaped, after a blank.
void AppendAttribute(std::u16string& out, std::u16string_view name, std::u16string_view value) {
    out += u' ';
    out += name;
    out += u"='";
    out += EscapeAttribute(value);
    out += u'\'';
}

void AppendTargetStart(std::u16string& out, std::u16string_view path, bool empty) {
    out += u"<KFTarget";
    AppendAttribute(out, u"path", path);
    out += empty ? u"/>" : u">";
}

} // namespace

std::u16string EscapeAttribute(std::u16string_view value) {
    std::u16string out;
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
    if (!tree.Empty() && tree.IsChecked(SelectionTree::kRoot)) {
        AppendTargetStart(out, targetFile, true);
        return out;
    }
    AppendTargetStart(out, targetFile, false);
    if (tree.Empty()) {
        out += u"</KFTarget>";
        return out;
    }
    for (const SelectionTree::ItemId package : tree.Children(SelectionTree::kRoot)) {
        if (tree.IsChecked(package)) {
            out += u"<DRPackage";
            AppendAttribute(out, u"name", tree.At(package).text);
            out += u"/>";
        } else if (tree.IsPartiallySelected(package)) {
            out += u"<DRPackage";
            AppendAttribute(out, u"name", tree.At(package).text);
            out += u'>';
            for (const SelectionTree::ItemId symbol : tree.Children(package)) {
                if (!tree.IsChecked(symbol))
                    continue;
                out += u"<DRObject";
                AppendAttribute(out, u"name", tree.At(symbol).text);
                out += u"/>";
            }
            out += u"</DRPackage>";
        }
    }
    out += u"</KFTarget>";
    return out;
}

std::u16string ReverseDescription(const SelectionTree& tree, std::u16string_view targetPath) {
    std::u16string out;
    if (!tree.AnyCheckedBelowRoot())
        return out;
    AppendTargetStart(out, targetPath, false);
    for (const SelectionTree::ItemId library : tree.Children(SelectionTree::kRoot)) {
        if (tree.IsChecked(library)) {
            out += u"<KFLibrary";
            AppendAttribute(out, u"path", tree.At(library).text);
            out += u"/>";
        } else if (tree.IsPartiallySelected(library)) {
            out += u"<KFLibrary";
            AppendAttribute(out, u"path", tree.At(library).text);
            out += u'>';
            for (const SelectionTree::ItemId entry : tree.Children(library)) {
                if (!tree.IsChecked(entry))
                    continue;
                const ObjectKind* kind = KindOfImage(tree.At(entry).image);
                out += u"<KFObject";
                AppendAttribute(out, u"name", tree.At(entry).text);
                AppendAttribute(out, u"type", kind ? kind->name : std::u16string_view{});
                out += u"/>";
            }
            out += u"</KFLibrary>";
        }
    }
    out += u"</KFTarget>";
    return out;
}

std::u16string SingleObjectDescription(std::u16string_view targetPath,
                                       std::u16string_view libraryPath,
                                       std::u16string_view entryName, std::u16string_view kind) {
    std::u16string out;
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
