/*
 * Builds menus from the tool's XML menu description: popups, commands and separators become items
 * appended in document order, with nested popups filled recursively up to a depth limit.
 * ParseToolXml does the parsing and hands the root element to a callback. MenuFromXml fills from
 * the whole root, ToolbarFromXml from one named toolbar element, and MenuNamesFromXml only lists
 * top-level popup captions. Command captions lose their shortcut suffix, and static ids are read
 * as small decimal numbers.
 */
#include "kf/model/ui/toolmenus.h"

#include <xercesc/dom/DOM.hpp>

#include "kf/model/toolxml.h"

namespace kf::model::ui {
namespace {

namespace xml = xercesc;

std::u16string_view Name(const xml::DOMElement& element) {
    return std::u16string_view(element.getTagName());
}

std::u16string Caption(const xml::DOMElement& element) {
    return std::u16string(ToolXmlAttribute(element, u"Caption").substr(0, kMaxItemText));
}

// Items are appended at Count(), which keeps XML order. A popup at kMaxPopupDepth or deeper is
// dropped with everything inside it, and a popup that InsertPopup does not return is not filled.
// Other element names are ignored.
void Fill(const xml::DOMElement& parent, Menu& menu, int depth) {
    for (const xml::DOMElement* child = parent.getFirstElementChild(); child;
         child = child->getNextElementSibling()) {
        const std::u16string_view name = Name(*child);
        if (name == u"Popup") {
            if (depth >= kMaxPopupDepth)
                continue;
            if (Menu* sub = menu.InsertPopup(menu.Count(), Caption(*child)))
                Fill(*child, *sub, depth + 1);
        } else if (name == u"Command") {
            menu.InsertCommand(menu.Count(), StaticCommand(ToolXmlAttribute(*child, u"StaticID")),
                               CutCaption(Caption(*child)));
        } else if (name == u"Separator") {
            menu.InsertSeparator(menu.Count());
        }
    }
}

} // namespace

// The first pattern in list order decides, not the earliest occurrence: "Save Alt+S Ctrl+S" is cut
// at " Ctrl+" to "Save Alt+S". Searching from position 1 means a pattern at the very start is
// never a cut point.
std::u16string CutCaption(std::u16string_view caption) {
    static const std::u16string_view kCuts[] = {
        u" Ctrl+", u" Shift+", u" Alt+", u" Del", u" F1", u" F2",  u" F3",  u" F4",
        u" F5",    u" F6",     u" F7",   u" F8",  u" F9", u" F10", u" F11", u" F12"};
    for (const std::u16string_view cut : kCuts)
        if (const std::size_t at = caption.find(cut, 1); at != std::u16string_view::npos)
            return std::u16string(caption.substr(0, at));
    return std::u16string(caption);
}

// Reads leading decimal digits and stops at the first other character: "120x" gives 120, and "" or
// "x1" gives 0. Anything above 0xFFFF gives 0, and checking after each digit keeps value from
// overflowing.
std::int32_t StaticCommand(std::u16string_view staticId) {
    std::int32_t value = 0;
    for (const char16_t c : staticId) {
        if (c < u'0' || c > u'9')
            break;
        value = value * 10 + (c - u'0');
        if (value > 0xFFFF)
            return 0;
    }
    return value;
}

bool MenuFromXml(std::u16string_view text, Menu& into) {
    return ParseToolXml(text, [&](const xml::DOMElement& root) { Fill(root, into, 0); });
}

// Only top-level popups are listed, and their captions are not cut to kMaxItemText.
bool MenuNamesFromXml(std::u16string_view text, std::vector<std::u16string>& names) {
    return ParseToolXml(text, [&](const xml::DOMElement& root) {
        for (const xml::DOMElement* child = root.getFirstElementChild(); child;
             child = child->getNextElementSibling())
            if (Name(*child) == u"Popup")
                names.push_back(std::u16string(ToolXmlAttribute(*child, u"Caption")));
    });
}

// Only the first toolbar whose caption matches exactly is used. Returns false when the text does
// not parse or no toolbar matches.
bool ToolbarFromXml(std::u16string_view text, std::u16string_view name, Menu& into) {
    bool found = false;
    const bool parsed = ParseToolXml(text, [&](const xml::DOMElement& root) {
        for (const xml::DOMElement* child = root.getFirstElementChild(); child && !found;
             child = child->getNextElementSibling())
            if (Name(*child) == u"ToolBar" && ToolXmlAttribute(*child, u"Caption") == name) {
                found = true;
                Fill(*child, into, 0);
            }
    });
    return parsed && found;
}

} // namespace kf::model::ui
