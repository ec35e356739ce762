// The property list the plug-in's settings dialogs share: one row per editable value, shown
// as a report list of names and values with one editor laid over the selected row's value
// cell (an edit, with a "..." button for file names, or a False/True drop-down list).
// The model holds the rows and the editor's state; the dialog procedure shows it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kf/model/ui/savefile.h"

namespace kf::model::ui {

enum class RowKind : std::int32_t { Text = 0, Number = 1, TrueFalse = 2, FileName = 3 };

struct PropertyRow {
    RowKind kind = RowKind::Text;
    std::u16string key;              // setting or attribute name
    std::u16string label;            // the "Name" column
    std::u16string value;            // the "Value" column
    std::u16string filter;           // file rows: the chooser's filter
    std::u16string defaultExtension; // file rows: with its dot
};

// Which editor lies over the selected row's value cell.
enum class Editor { None, Edit, EditAndBrowse, Choice };

// The drop-down list's entries, in this order.
inline constexpr std::u16string_view kFalseText = u"False";
inline constexpr std::u16string_view kTrueText = u"True";

class PropertyList {
public:
    explicit PropertyList(std::vector<PropertyRow> rows = {});

    const std::vector<PropertyRow>& Rows() const { return rows_; }
    // The selected row, -1 for none.
    int Selected() const { return selected_; }
    Editor ActiveEditor() const { return editor_; }
    const std::u16string& EditText() const { return editText_; }
    // The drop-down list's choice: 0 "False", 1 "True".
    int Choice() const { return choice_; }

    // A row became selected: the editor of its kind opens with the cell's value. An index out
    // of range selects nothing and closes the editor.
    void Select(int row);
    // An entry of the drop-down list was chosen: its text goes into the cell.
    void Choose(int index);
    // The edit now holds `text` (what the user typed).
    void Type(std::u16string_view text);
    // The edit lost the focus: its text goes into the cell.
    void LeaveEdit();
    // The "..." button: the chooser opens with the row's filter, default extension and the
    // edit's text; a chosen name goes into the edit and the cell, cancelling changes nothing.
    void Browse(SaveFileChooser& chooser, std::uint64_t owner);

private:
    bool Editing() const;

    std::vector<PropertyRow> rows_;
    int selected_ = -1;
    Editor editor_ = Editor::None;
    std::u16string editText_;
    int choice_ = 0;
};

// Whether a true/false cell reads as true: "True" in any letter case.
bool IsTrueText(std::u16string_view value);

// A number cell as a double word: leading blanks, an optional sign and the decimal digits
// that follow; anything else ends it, no digits give 0, and a value beyond 32 bits keeps
// its low 32 bits as the platform's conversion does.
std::int32_t NumberFromText(std::u16string_view value);

} // namespace kf::model::ui
