/*
 * Mirrors a PropertyDialog model in a Windows dialog. OnInit fills the report list from the
 * model's rows. ShowEditor lays the model's active editor (an edit, an edit with a browse button,
 * or the choice box) over the selected row's value cell. Commands and list notifications hand the
 * user's input to the model, and ShowRow then redraws that row's value cell from the model. The
 * showing_ flag is raised while the window itself changes the list or editors, so the commands and
 * notifications those changes raise are dropped instead of reaching the model.
 */
#include "propertydialogwindow.h"

#include <commctrl.h>

#include <string>

#include "kf/model/ui/controls.h"

namespace kf::model::ui {

namespace {

// The pointer is valid only while `text` lives and is unchanged.
const wchar_t* Wide(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

// iSubItem ties the column to the items' sub-item of the same number, so column 1 shows the text
// ShowRow writes as sub-item 1.
void AddColumn(HWND list, int index, const wchar_t* caption, int width) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.pszText = const_cast<wchar_t*>(caption);
    column.cx = width;
    column.iSubItem = index;
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&column));
}

} // namespace

void PropertyDialogWindow::OnInit() {
    wchar_t own[256] = {};
    // The model builds the title from the template's own caption, read through a 256-character
    // buffer and so cut to at most 255 characters.
    GetWindowTextW(Window(), own, 256);
    const std::u16string title =
        model_.Title(std::u16string_view(reinterpret_cast<const char16_t*>(own)));
    SetWindowTextW(Window(), Wide(title));
    // The version line is optional and is set only when the template has that control.
    if (HWND line = Control(kVersionLine))
        SetWindowTextW(line, Wide(model_.VersionLine()));

    // Raised while rows are inserted, so the LVN_ITEMCHANGED notifications the inserts raise never
    // reach the model's Select.
    showing_ = true;
    HWND list = Control(kPropertyList);
    ListView_SetExtendedListViewStyle(list, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    RECT client{};
    GetClientRect(list, &client);
    // Name takes three fifths of the list's client width and Value the rest; for example, 500
    // pixels give 300 and 200.
    const int nameWidth = (client.right - client.left) * 3 / 5;
    AddColumn(list, 0, L"Name", nameWidth);
    AddColumn(list, 1, L"Value", client.right - client.left - nameWidth);
    const auto& rows = model_.List().Rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        // Each row goes in at its model index, so list item i is model row i, which ShowRow and
        // the selection notifications rely on.
        item.iItem = static_cast<int>(i);
        item.pszText = const_cast<wchar_t*>(Wide(rows[i].label));
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        ShowRow(static_cast<int>(i));
    }
    HWND choice = Control(kValueChoice);
    // False gets index 0 and True index 1, the indices exchanged with the model through Choose and
    // CB_SETCURSEL.
    SendMessageW(choice, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"False"));
    SendMessageW(choice, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"True"));
    showing_ = false;
    // The editor shown is the one for whatever row the model has selected at the start; all three
    // are hidden when it has none.
    ShowEditor();
}

void PropertyDialogWindow::OnCommand(int control, int code) {
    // Commands raised while the window itself is changing the list or editors are not the user's
    // and are dropped.
    if (showing_)
        return;
    switch (control) {
    case kValueEdit:
        if (code == EN_KILLFOCUS) {
            // Leaving the edit commits it: Type hands over the text, LeaveEdit lets the model act
            // on it, and the selected row's cell then shows the result.
            TakeEditText();
            model_.List().LeaveEdit();
            ShowRow(model_.List().Selected());
        }
        break;
    case kValueChoice:
        if (code == CBN_SELCHANGE) {
            model_.List().Choose(
                static_cast<int>(SendMessageW(Control(kValueChoice), CB_GETCURSEL, 0, 0)));
            ShowRow(model_.List().Selected());
        }
        break;
    case kBrowseButton:
        if (code == BN_CLICKED) {
            // Text typed but not yet committed goes to the model first, so Browse starts from it;
            // the chosen name then comes back into the edit and the cell.
            TakeEditText();
            model_.List().Browse(chooser_, reinterpret_cast<std::uintptr_t>(Window()));
            SetWindowTextW(Control(kValueEdit), Wide(model_.List().EditText()));
            ShowRow(model_.List().Selected());
        }
        break;
    case kOkButton:
        if (code == BN_CLICKED) {
            TakeEditText();
            // Ok decides whether the dialog closes; the cell is refreshed either way, and on a
            // refusal the model's requests may select a row or move the focus.
            const bool closes = model_.Ok();
            ShowRow(model_.List().Selected());
            if (closes)
                End(IDOK);
            else
                ApplyRequests();
        }
        break;
    case kCancelButton:
        if (code == BN_CLICKED) {
            model_.Cancel();
            End(IDCANCEL);
        }
        break;
    case kHelpButton:
        if (code == BN_CLICKED)
            model_.Help();
        break;
    default:
        break;
    }
}

void PropertyDialogWindow::OnNotify(const NMHDR& header) {
    if (showing_ || header.idFrom != static_cast<UINT_PTR>(kPropertyList))
        return;
    if (header.code == LVN_ITEMCHANGED) {
        const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
        const bool nowSelected = (change.uNewState & LVIS_SELECTED) != 0;
        const bool wasSelected = (change.uOldState & LVIS_SELECTED) != 0;
        // Only a row becoming selected counts; the row losing its selection, focus-only changes
        // and negative items are ignored.
        if (change.iItem >= 0 && nowSelected && !wasSelected) {
            model_.List().Select(change.iItem);
            ShowEditor();
        }
    } else if (header.code == NM_CLICK) {
        // A click on the row already being edited gives its editor the focus.
        const auto& click = reinterpret_cast<const NMITEMACTIVATE&>(header);
        // iItem is negative when the click missed every row.
        if (click.iItem >= 0 && click.iItem == model_.List().Selected()) {
            switch (model_.List().ActiveEditor()) {
            case Editor::Choice:
                FocusControl(kValueChoice);
                break;
            case Editor::Edit:
            case Editor::EditAndBrowse:
                FocusControl(kValueEdit);
                break;
            case Editor::None:
                break;
            }
        }
    }
}

void PropertyDialogWindow::TakeEditText() {
    HWND edit = Control(kValueEdit);
    // The edit is read only while visible, that is while ShowEditor has it laid over the selected
    // row; otherwise its text belongs to no row.
    if (edit && IsWindowVisible(edit))
        model_.List().Type(WindowText(edit));
}

void PropertyDialogWindow::ShowRow(int row) {
    // Negative or out-of-range rows are ignored, so callers may pass Selected() without checking
    // it.
    if (row < 0 || static_cast<std::size_t>(row) >= model_.List().Rows().size())
        return;
    const std::u16string& value = model_.List().Rows()[static_cast<std::size_t>(row)].value;
    LVITEMW item{};
    // Only sub-item 1, the Value column, is rewritten; the Name label set in OnInit stays.
    item.iSubItem = 1;
    item.pszText = const_cast<wchar_t*>(Wide(value));
    SendMessageW(Control(kPropertyList), LVM_SETITEMTEXTW, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&item));
}

void PropertyDialogWindow::ShowEditor() {
    HWND list = Control(kPropertyList);
    HWND edit = Control(kValueEdit);
    HWND browse = Control(kBrowseButton);
    HWND choice = Control(kValueChoice);
    const Editor editor = model_.List().ActiveEditor();
    RECT cell{};
    const int row = model_.List().Selected();
    // With no editor, or no cell rectangle for the selected row, all three controls are hidden.
    if (editor == Editor::None || !ListView_GetSubItemRect(list, row, 1, LVIR_LABEL, &cell)) {
        ShowWindow(edit, SW_HIDE);
        ShowWindow(browse, SW_HIDE);
        ShowWindow(choice, SW_HIDE);
        return;
    }
    // The cell is in the list's client coordinates; both corners are mapped into the dialog's,
    // where the editors sit beside the list.
    MapWindowPoints(list, Window(), reinterpret_cast<POINT*>(&cell), 2);
    const int height = cell.bottom - cell.top;
    // Setting the text and selection and moving the editors raise notifications that the handlers
    // must ignore.
    showing_ = true;
    if (editor == Editor::Choice) {
        ShowWindow(edit, SW_HIDE);
        ShowWindow(browse, SW_HIDE);
        SendMessageW(choice, CB_SETCURSEL, static_cast<WPARAM>(model_.List().Choice()), 0);
        // A combo box's height includes its drop-down, so six cell heights leave room for the list
        // below the one-row field.
        SetWindowPos(choice, HWND_TOP, cell.left, cell.top, cell.right - cell.left, height * 6,
                     SWP_SHOWWINDOW);
    } else {
        ShowWindow(choice, SW_HIDE);
        // The browse button is a square of the cell's height at the right end, and the edit is
        // narrowed by that much; a cell 200 wide and 20 high gives an edit 180 wide and a button
        // from 180 to 200.
        const int button = editor == Editor::EditAndBrowse ? height : 0;
        SetWindowTextW(edit, Wide(model_.List().EditText()));
        SetWindowPos(edit, HWND_TOP, cell.left, cell.top, cell.right - cell.left - button, height,
                     SWP_SHOWWINDOW);
        if (button)
            SetWindowPos(browse, HWND_TOP, cell.right - button, cell.top, button, height,
                         SWP_SHOWWINDOW);
        else
            ShowWindow(browse, SW_HIDE);
    }
    showing_ = false;
}

void PropertyDialogWindow::ApplyRequests() {
    // Ok's refusal leaves a row to select (negative for none) and a control to focus (0 for none).
    const DialogRequests requests = model_.TakeRequests();
    if (requests.selectRow >= 0) {
        HWND list = Control(kPropertyList);
        // Setting the state raises LVN_ITEMCHANGED, which OnNotify turns into Select and
        // ShowEditor when the row was not already selected.
        ListView_SetItemState(list, requests.selectRow, LVIS_SELECTED | LVIS_FOCUSED,
                              LVIS_SELECTED | LVIS_FOCUSED);
        ListView_EnsureVisible(list, requests.selectRow, FALSE);
        // Selecting the row already selected changes nothing: open its editor again anyway.
        model_.List().Select(requests.selectRow);
        ShowEditor();
    }
    // Focus comes last, so it can land on the editor just laid out.
    if (requests.focus != 0)
        FocusControl(requests.focus);
}

} // namespace kf::model::ui
