/*
 * Shows a modal test dialog from the plug-in's command 1, so that window steps have real controls
 * to drive: an edit, a combo box, a list box, a check-box tree, a report list view and a nested
 * details dialog. Main fills the controls at WM_INITDIALOG and records selection, edit and click
 * notifications as text in a State that both dialog procedures reach through DWLP_USER. On OK the
 * recorded notices go to the transcript in order, followed by one line of control values and one
 * line of checked tree paths and details text; Cancel writes only "Cancel".
 */
#include "testplugin.h"

#include <windows.h>

#include <commctrl.h>
#include <windowsx.h>

#include <string>
#include <vector>

#include "testdialog.h"

namespace kf::kfhost {
namespace {

using pluginhost::QuoteText;

// Reinterprets wide text as UTF-16; the cast holds because wchar_t is 16 bits on Windows, and the
// copy stops at the first null.
std::u16string U(const wchar_t* s) {
    return std::u16string(reinterpret_cast<const char16_t*>(s));
}

// Reads at most 255 characters of the window's text; longer text comes back cut short.
std::u16string Text(HWND h) {
    wchar_t buffer[256];
    GetWindowTextW(h, buffer, 256);
    return U(buffer);
}

// Lives on InvokeCommand's stack for the whole modal run, and both dialog procedures reach it
// through the pointer kept in DWLP_USER. details stays empty unless the details dialog is closed
// with OK.
struct State {
    pluginhost::Transcript* transcript;
    std::u16string details;
    std::vector<std::string> notices; // notifications and clicks, in order
};

// Appends the item as the last child of parent with state image 1, the unchecked box, and returns
// its handle, which callers use as the parent of deeper items.
HTREEITEM Add(HWND tree, HTREEITEM parent, const wchar_t* text) {
    TVINSERTSTRUCTW in{};
    in.hParent = parent;
    in.hInsertAfter = TVI_LAST;
    in.item.mask = TVIF_TEXT | TVIF_STATE;
    in.item.pszText = const_cast<wchar_t*>(text);
    in.item.stateMask = TVIS_STATEIMAGEMASK;
    in.item.state = INDEXTOSTATEIMAGEMASK(1);
    return reinterpret_cast<HTREEITEM>(
        SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&in)));
}

// The fixed buffer cuts item text to 127 characters.
std::u16string ItemText(HWND tree, HTREEITEM item) {
    wchar_t buffer[128] = {};
    TVITEMW it{};
    it.mask = TVIF_TEXT;
    it.hItem = item;
    it.pszText = buffer;
    it.cchTextMax = 128;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it));
    return U(buffer);
}

// Paths of the checked items, depth first.
void Checked(HWND tree, HTREEITEM item, const std::u16string& prefix, std::u16string& out) {
    // Walks the siblings and recurses into each one's children with the path so far plus a slash.
    // State image index 2, in bits 12 to 15 of the item state, is the checked box. With only
    // u_base checked, as Main sets up, out becomes "Root/Shared/u_base"; several checked items are
    // joined by semicolons.
    for (; item; item = TreeView_GetNextSibling(tree, item)) {
        auto path = prefix + ItemText(tree, item);
        if (((TreeView_GetItemState(tree, item, TVIS_STATEIMAGEMASK) >> 12) & 0xF) == 2)
            out += (out.empty() ? u"" : u";") + path;
        Checked(tree, TreeView_GetChild(tree, item), path + u"/", out);
    }
}

// Gets the shared State as its init parameter and copies the detail text into it only on OK, so
// cancelling keeps the earlier text.
INT_PTR CALLBACK Details(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_INITDIALOG) {
        SetWindowLongPtrW(dlg, DWLP_USER, lp);
        return TRUE;
    }
    if (msg == WM_COMMAND && LOWORD(wp) == IDOK) {
        reinterpret_cast<State*>(GetWindowLongPtrW(dlg, DWLP_USER))->details =
            Text(GetDlgItem(dlg, KF_TEST_DETAIL_TEXT));
        EndDialog(dlg, IDOK);
        return TRUE;
    }
    if (msg == WM_COMMAND && LOWORD(wp) == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK Main(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    // Read before the switch on every message; it is null for messages that come before
    // WM_INITDIALOG, and those fall through to FALSE without using it.
    auto* st = reinterpret_cast<State*>(GetWindowLongPtrW(dlg, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG: {
        // Stored before the controls are filled, so notifications sent while they are filled
        // already find the State.
        SetWindowLongPtrW(dlg, DWLP_USER, lp);
        // The name edit takes at most 12 characters.
        SendDlgItemMessageW(dlg, KF_TEST_NAME, EM_LIMITTEXT, 12, 0);
        SetDlgItemTextW(dlg, KF_TEST_MODEL, L"C:\\models\\sales.oom");
        for (auto mode : {L"Replace target", L"Update target", L"Check only"})
            SendDlgItemMessageW(dlg, KF_TEST_MODE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(mode));
        SendDlgItemMessageW(dlg, KF_TEST_MODE, CB_SETCURSEL, 0, 0);
        for (auto lib : {L"orders.kfl", L"shared.kfl", L"base.kfl"})
            SendDlgItemMessageW(dlg, KF_TEST_LIBRARIES, LB_ADDSTRING, 0,
                                reinterpret_cast<LPARAM>(lib));
        HWND tree = GetDlgItem(dlg, KF_TEST_TREE);
        // Check boxes set on items before the tree has made its own would be reset (Wine
        // does it at the first paint): switching the style on makes them now.
        LONG style = GetWindowLongW(tree, GWL_STYLE);
        SetWindowLongW(tree, GWL_STYLE, style & ~TVS_CHECKBOXES);
        SetWindowLongW(tree, GWL_STYLE, style);
        auto root = Add(tree, TVI_ROOT, L"Root");
        auto orders = Add(tree, root, L"Orders");
        Add(tree, orders, L"w_order");
        Add(tree, orders, L"d_order");
        auto base = Add(tree, Add(tree, root, L"Shared"), L"u_base");
        // u_base starts checked, so a run that changes nothing still reports one checked path.
        TreeView_SetItemState(tree, base, INDEXTOSTATEIMAGEMASK(2), TVIS_STATEIMAGEMASK);
        // Only Root is expanded: Orders and Shared show, and their children stay hidden.
        TreeView_Expand(tree, root, TVE_EXPAND);
        // A list in report form, as the options dialogs have.
        HWND list = GetDlgItem(dlg, KF_TEST_OPTIONS);
        ListView_SetExtendedListViewStyle(list, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
        const wchar_t* columns[] = {L"Name", L"Value"};
        for (int i = 0; i < 2; ++i) {
            LVCOLUMNW c{};
            c.mask = LVCF_TEXT | LVCF_WIDTH;
            c.cx = 120;
            c.pszText = const_cast<wchar_t*>(columns[i]);
            SendMessageW(list, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&c));
        }
        const wchar_t* rows[][2] = {{L"AutoSync", L"False"}, {L"TestCodeGen", L"True"}};
        for (int i = 0; i < 2; ++i) {
            LVITEMW it{};
            it.mask = LVIF_TEXT;
            it.iItem = i;
            it.pszText = const_cast<wchar_t*>(rows[i][0]);
            // The insert sets only the first column; the second column's text goes in by row index
            // through LVM_SETITEMTEXTW with iSubItem 1.
            SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
            it.iSubItem = 1;
            it.pszText = const_cast<wchar_t*>(rows[i][1]);
            SendMessageW(list, LVM_SETITEMTEXTW, i, reinterpret_cast<LPARAM>(&it));
        }
        return TRUE;
    }
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lp);
        if (hdr->idFrom == KF_TEST_OPTIONS && hdr->code == LVN_ITEMCHANGED) {
            auto* change = reinterpret_cast<NMLISTVIEW*>(lp);
            // A row is recorded only when it becomes selected, not on deselection or on other
            // state changes.
            if ((change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED))
                st->notices.push_back("row " + std::to_string(change->iItem) + " selected");
        }
        if (hdr->idFrom == KF_TEST_TREE && hdr->code == NM_CLICK) {
            // Where the click was, as a plug-in finds out: the message position.
            DWORD pos = GetMessagePos();
            TVHITTESTINFO ht{};
            ht.pt = {GET_X_LPARAM(pos), GET_Y_LPARAM(pos)};
            // GetMessagePos gives screen coordinates, and the hit test wants the tree's client
            // coordinates.
            ScreenToClient(hdr->hwndFrom, &ht.pt);
            TreeView_HitTest(hdr->hwndFrom, &ht);
            if (ht.hItem && (ht.flags & TVHT_ONITEMSTATEICON))
                st->notices.push_back("click on the check box of " +
                                      QuoteText(ItemText(hdr->hwndFrom, ht.hItem)));
            else
                st->notices.push_back("click elsewhere");
        }
        // Notifications are only recorded; their default handling is left as it is.
        return FALSE;
    }
    case WM_COMMAND:
        switch (LOWORD(wp)) {
        case KF_TEST_MODE:
            if (HIWORD(wp) == CBN_SELCHANGE)
                st->notices.push_back("mode changed");
            return TRUE;
        case KF_TEST_LIBRARIES:
            if (HIWORD(wp) == LBN_SELCHANGE)
                st->notices.push_back("library changed");
            return TRUE;
        case KF_TEST_NAME:
            if (HIWORD(wp) == EN_CHANGE)
                st->notices.push_back("name changed");
            else if (HIWORD(wp) == EN_KILLFOCUS)
                st->notices.push_back("name left");
            return TRUE;
        case KF_TEST_MORE:
            // The details dialog is modal over the main one and shares its State, so text accepted
            // there shows in the main OK lines.
            DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(KF_TEST_DETAILS), dlg,
                            Details, reinterpret_cast<LPARAM>(st));
            return TRUE;
        case IDOK: {
            auto& t = *st->transcript;
            HWND tree = GetDlgItem(dlg, KF_TEST_TREE);
            std::u16string checked;
            Checked(tree, TreeView_GetRoot(tree), u"", checked);
            int lib =
                static_cast<int>(SendDlgItemMessageW(dlg, KF_TEST_LIBRARIES, LB_GETCURSEL, 0, 0));
            wchar_t library[64] = {};
            if (lib >= 0)
                SendDlgItemMessageW(dlg, KF_TEST_LIBRARIES, LB_GETTEXT, lib,
                                    reinterpret_cast<LPARAM>(library));
            // Notices go out before the summary lines, in the order they happened.
            for (const auto& n : st->notices)
                t.Add("test", n);
            t.Add("test", "OK name=" + QuoteText(Text(GetDlgItem(dlg, KF_TEST_NAME))) +
                              " mode=" + QuoteText(Text(GetDlgItem(dlg, KF_TEST_MODE))) +
                              " library=" + QuoteText(U(library)) +
                              " backup=" + (IsDlgButtonChecked(dlg, KF_TEST_BACKUP) ? "1" : "0"));
            t.Add("test", "checked " + QuoteText(checked) + " details " + QuoteText(st->details));
            EndDialog(dlg, IDOK);
            return TRUE;
        }
        case IDCANCEL:
            // Cancel drops the recorded notices: only this line is written.
            st->transcript->Add("test", "Cancel");
            EndDialog(dlg, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

} // namespace

// Only command 1 shows the dialog, and any other id answers kNotImpl. The tree and list view
// classes are registered before the dialog template creates them. Returns 0 when the dialog closes
// with OK and 1 otherwise, which includes a dialog that cannot be shown.
std::int32_t TestDialogPlugin::InvokeCommand(std::int32_t id, const std::u16string&) {
    if (id != 1)
        return kNotImpl;
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&icc);
    State st{&transcript_, {}, {}};
    auto r = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(KF_TEST_DIALOG), nullptr,
                             Main, reinterpret_cast<LPARAM>(&st));
    return r == IDOK ? 0 : 1;
}

} // namespace kf::kfhost
