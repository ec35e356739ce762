/*
 * Keeps the rows of a property list and one selected row with its editor. TrueFalse rows get a
 * two-way choice, FileName rows an edit field with browse, and Text and Number rows a plain edit
 * field. Typed text stays in editText_ until LeaveEdit or a move to another row copies it into the
 * row, whereas a choice or a browsed file goes into the row at once.
 */
#include "kf/model/ui/propertylist.h"

#include "kf/automation/names.h"

namespace kf::model::ui {

PropertyList::PropertyList(std::vector<PropertyRow> rows) : rows_(std::move(rows)) {}

bool PropertyList::Editing() const {
    return selected_ >= 0 && (editor_ == Editor::Edit || editor_ == Editor::EditAndBrowse);
}

void PropertyList::Select(int row) {
    // A pending edit belongs to the row being left.
    if (Editing() && row != selected_)
        LeaveEdit();
    // An out-of-range row, including -1, clears the selection.
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) {
        selected_ = -1;
        editor_ = Editor::None;
        editText_.clear();
        return;
    }
    selected_ = row;
    const PropertyRow& current = rows_[static_cast<std::size_t>(row)];
    // Selecting the row already selected does not commit: editText_ is reset to the row's stored
    // value.
    editText_ = current.value;
    switch (current.kind) {
    case RowKind::TrueFalse:
        editor_ = Editor::Choice;
        choice_ = IsTrueText(current.value) ? 1 : 0;
        break;
    case RowKind::FileName:
        editor_ = Editor::EditAndBrowse;
        break;
    case RowKind::Text:
    case RowKind::Number:
        editor_ = Editor::Edit;
        break;
    }
}

void PropertyList::Choose(int index) {
    // Index 0 stands for false and 1 for true. Other indices and rows without a choice editor are
    // ignored.
    if (selected_ < 0 || editor_ != Editor::Choice || index < 0 || index > 1)
        return;
    choice_ = index;
    rows_[static_cast<std::size_t>(selected_)].value = index == 1 ? kTrueText : kFalseText;
}

void PropertyList::Type(std::u16string_view text) {
    if (Editing())
        editText_ = text;
}

void PropertyList::LeaveEdit() {
    if (Editing())
        rows_[static_cast<std::size_t>(selected_)].value = editText_;
}

void PropertyList::Browse(SaveFileChooser& chooser, std::uint64_t owner) {
    if (selected_ < 0 || editor_ != Editor::EditAndBrowse)
        return;
    const PropertyRow& row = rows_[static_cast<std::size_t>(selected_)];
    // The chooser starts from the text being edited rather than the stored value.
    const SaveFileRequest request{owner, row.filter, row.defaultExtension, editText_};
    std::u16string chosen;
    if (!chooser.Choose(request, chosen))
        return;
    // A chosen file updates both the edit text and the row, so a later LeaveEdit writes the same
    // value.
    editText_ = chosen;
    rows_[static_cast<std::size_t>(selected_)].value = std::move(chosen);
}

bool IsTrueText(std::u16string_view value) {
    return automation::EqualsNoCase(value, kTrueText);
}

// Skips leading spaces and tabs, reads one optional sign, then digits up to the first non-digit.
// Text without digits gives 0. Arithmetic is unsigned, so overflow wraps modulo 2^32: "4294967297"
// gives 1, " 12abc" gives 12, and "-5" becomes 0u - 5, which converts back to -5.
std::int32_t NumberFromText(std::u16string_view value) {
    std::size_t at = 0;
    while (at < value.size() && (value[at] == u' ' || value[at] == u'\t'))
        ++at;
    bool negative = false;
    if (at < value.size() && (value[at] == u'-' || value[at] == u'+'))
        negative = value[at++] == u'-';
    std::uint32_t number = 0;
    for (; at < value.size() && value[at] >= u'0' && value[at] <= u'9'; ++at)
        number = number * 10u + static_cast<std::uint32_t>(value[at] - u'0');
    if (negative)
        number = 0u - number;
    return static_cast<std::int32_t>(number);
}

} // namespace kf::model::ui
