/*
 * Serves the plug-in's strings and menus from constant tables built by expanding strings.def and
 * menus.def through macros. Text searches the string rows linearly by id. MenuResource finds the
 * row that opens the requested menu and walks the rows after it up to the next end row. On the way
 * it keeps a stack of open item lists, so pop-ups, items and separators nest into the returned
 * PluginMenu.
 */
#include "kf/model/resources.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace kf::model {
namespace {

struct StringRow {
    std::int32_t id;
    std::u16string_view text;
};

// Concatenating u"" with each narrow literal from the table turns it into a UTF-16 literal.
constexpr StringRow kStrings[] = {
#define KF_STRING(id, text) {id, u"" text},
#include "strings.def"
#undef KF_STRING
};

enum class MenuRow { Begin, PopupBegin, Item, Separator, PopupEnd, End };

struct MenuLine {
    MenuRow row;
    std::int32_t id;
    std::u16string_view text;
};

constexpr MenuLine kMenus[] = {
#define KF_MENU_BEGIN(id) {MenuRow::Begin, id, u""},
#define KF_POPUP_BEGIN(text) {MenuRow::PopupBegin, 0, u"" text},
#define KF_MENU_ITEM(id, text) {MenuRow::Item, id, u"" text},
#define KF_MENU_SEPARATOR {MenuRow::Separator, 0, u""},
#define KF_POPUP_END {MenuRow::PopupEnd, 0, u""},
#define KF_MENU_END {MenuRow::End, 0, u""},
#include "menus.def"
#undef KF_MENU_BEGIN
#undef KF_POPUP_BEGIN
#undef KF_MENU_ITEM
#undef KF_MENU_SEPARATOR
#undef KF_POPUP_END
#undef KF_MENU_END
};

} // namespace

std::u16string_view Text(std::int32_t id) {
    const auto found = std::find_if(std::begin(kStrings), std::end(kStrings),
                                    [id](const StringRow& row) { return row.id == id; });
    // An unknown id gives an empty view, and with duplicate ids the first row wins.
    return found == std::end(kStrings) ? std::u16string_view() : found->text;
}

automation::PluginMenu MenuResource(std::int32_t id) {
    automation::PluginMenu menu;
    const auto begin = std::find_if(std::begin(kMenus), std::end(kMenus), [id](const MenuLine& l) {
        // All menus sit one after another in kMenus, so the first Begin row with this id marks
        // where the menu starts.
        return l.row == MenuRow::Begin && l.id == id;
    });
    // For an unknown id, resource keeps its initial value and the bar stays empty.
    if (begin == std::end(kMenus))
        return menu;
    menu.resource = id;
    // The open pop-ups, innermost last; the bar itself is the bottom of the stack.
    std::vector<std::vector<automation::MenuEntry>*> open{&menu.bar};
    for (auto line = std::next(begin); line != std::end(kMenus) && line->row != MenuRow::End;
         ++line) {
        auto& items = *open.back();
        switch (line->row) {
        case MenuRow::PopupBegin:
            items.push_back({0, std::u16string(line->text), {}});
            // Rows are added only to the innermost list, so no outer vector grows while the stack
            // holds a pointer into one of its elements.
            open.push_back(&items.back().items);
            break;
        case MenuRow::Item:
            items.push_back({line->id, std::u16string(line->text), {}});
            break;
        case MenuRow::Separator:
            // A separator is a value-initialised entry: id 0, empty text and no items.
            items.push_back({});
            break;
        case MenuRow::PopupEnd:
            // A stray PopupEnd never removes the bar from the bottom of the stack.
            if (open.size() > 1)
                open.pop_back();
            break;
        case MenuRow::Begin:
        case MenuRow::End:
            break;
        }
    }
    return menu;
}

} // namespace kf::model
