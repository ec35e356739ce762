#include "selectiontreecontrol.h"

#include <string>

#include "kf/model/selection/kinds.h"

namespace kf::model::ui {

using selection::SelectionTree;

namespace {

UINT CheckState(const SelectionTree::Item& item) {
    if (!item.hasCheckBox)
        return 0;
    return INDEXTOSTATEIMAGEMASK(item.checked ? 2 : 1);
}

} // namespace

SelectionTreeControl::~SelectionTreeControl() {
    if (images_)
        ImageList_Destroy(images_);
}

// The check boxes are given after creation and before the items: with the style in the
// template, Wine drops the checks set while the dialog initialises.
void SelectionTreeControl::Fill(HWND tree, HINSTANCE instance, const SelectionTree& model) {
    SetWindowLongPtrW(tree, GWL_STYLE, GetWindowLongPtrW(tree, GWL_STYLE) | TVS_CHECKBOXES);
    images_ = ImageList_LoadImageW(instance, MAKEINTRESOURCEW(selection::kTreeStrip), 16, 0,
                                   static_cast<COLORREF>(selection::kTreeMaskColour), IMAGE_BITMAP,
                                   LR_CREATEDIBSECTION);
    if (images_)
        SendMessageW(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images_));

    items_.assign(model.Size(), nullptr);
    std::u16string text;
    // Items are numbered parents first, so each parent is in the tree before its children.
    for (SelectionTree::ItemId id = 0; id < model.Size(); ++id) {
        const SelectionTree::Item& item = model.At(id);
        text = item.text;
        TVINSERTSTRUCTW insert{};
        insert.hParent = item.parent == SelectionTree::kNone ? TVI_ROOT : items_[item.parent];
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE;
        insert.item.pszText = reinterpret_cast<wchar_t*>(text.data());
        insert.item.iImage = item.image;
        insert.item.iSelectedImage = item.image;
        insert.item.lParam = static_cast<LPARAM>(id);
        insert.item.stateMask = TVIS_STATEIMAGEMASK;
        insert.item.state = CheckState(item);
        items_[id] = reinterpret_cast<HTREEITEM>(
            SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    }
    ShowChecks(tree, model);
    if (!items_.empty())
        SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(items_.front()));
}

void SelectionTreeControl::ShowChecks(HWND tree, const SelectionTree& model) const {
    for (SelectionTree::ItemId id = 0; id < model.Size() && id < items_.size(); ++id) {
        TVITEMW item{};
        item.mask = TVIF_STATE;
        item.hItem = items_[id];
        item.stateMask = TVIS_STATEIMAGEMASK;
        item.state = CheckState(model.At(id));
        SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
}

bool SelectionTreeControl::OnNotify(
    const NMHDR& header, const SelectionTree& model,
    const std::function<void(SelectionTree::ItemId, bool)>& setChecked) {
    HWND tree = header.hwndFrom;
    HTREEITEM handle = nullptr;
    if (header.code == NM_CLICK) {
        // The click's place is where the cursor was when the click was posted.
        const DWORD position = GetMessagePos();
        TVHITTESTINFO hit{};
        hit.pt = {static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
        ScreenToClient(tree, &hit.pt);
        SendMessageW(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        if (hit.hItem && (hit.flags & TVHT_ONITEMSTATEICON))
            handle = hit.hItem;
    } else if (header.code == TVN_KEYDOWN) {
        const auto& key = reinterpret_cast<const NMTVKEYDOWN&>(header);
        if (key.wVKey == VK_SPACE)
            handle =
                reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    }
    if (!handle)
        return false;
    TVITEMW item{};
    item.mask = TVIF_PARAM;
    item.hItem = handle;
    if (!SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)))
        return false;
    const auto id = static_cast<SelectionTree::ItemId>(item.lParam);
    if (id >= model.Size())
        return false;
    // The new state is the other one than the model holds, whether or not the control has
    // already toggled its own box.
    setChecked(id, !model.IsChecked(id));
    return true;
}

} // namespace kf::model::ui
