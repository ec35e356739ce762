/*
 * Prunes the tool's context menus before they show and adds a few of the plug-in's own commands.
 * Which menu it is comes from the first item's caption or command. Entries are removed by caption
 * or by command through RemoveIf, which walks from the last item up so indices still to be visited
 * do not shift. Every Trim function returns at once on an empty menu.
 */
#include "kf/model/ui/trims.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace kf::model::ui {
namespace {

using Captions = std::initializer_list<std::u16string_view>;

// Exact, case-sensitive match, so listed captions must carry the & mnemonics and tab suffixes just
// as the menus do.
bool In(Captions captions, std::u16string_view caption) {
    return std::find(captions.begin(), captions.end(), caption) != captions.end();
}

// Removes every item the predicate picks, from the last up; the number removed.
template <typename Pick> int RemoveIf(Menu& menu, Pick pick) {
    int removed = 0;
    for (int i = menu.Count() - 1; i >= 0; --i)
        if (pick(menu.Item(i))) {
            menu.Remove(i);
            ++removed;
        }
    return removed;
}

int RemoveCaptions(Menu& menu, Captions captions) {
    return RemoveIf(menu, [&](const MenuItem& item) { return In(captions, item.caption); });
}

void RemoveCommands(Menu& menu, std::initializer_list<std::int32_t> commands) {
    RemoveIf(menu, [&](const MenuItem& item) {
        return item.type == ItemType::Command &&
               std::find(commands.begin(), commands.end(), item.command) != commands.end();
    });
}

// Every item whose caption differs goes; several items with the wanted caption all stay.
void KeepOnly(Menu& menu, std::u16string_view caption) {
    RemoveIf(menu, [&](const MenuItem& item) { return item.caption != caption; });
}

} // namespace

// indexInParent only matters for the menu that starts with "&Activities...".
void TrimBrowserPopup(Menu& popup, int indexInParent) {
    if (popup.Count() == 0)
        return;
    // Copied rather than referenced, because items are removed below.
    const MenuItem first = popup.Item(0);
    if (first.caption == u"&Folder") {
        const int removed = RemoveCaptions(
            popup, {u"&Folder", u"Conceptual Data Model", u"Multi-Model Report", u"XML Model",
                    u"Free Model", u"Physical Data Model", u"Object-Oriented Model",
                    u"Business Process Model", u"Merise Process Model"});
        // The command is appended only when at least one caption was removed.
        if (removed > 0)
            popup.InsertCommand(popup.Count(), 30002, u"Kestrelforge Object-Oriented Model...");
    } else if (first.caption == u"Activity Diagram") {
        // Walking up, aboveReport turns true at "Report" and stays true. Items below Report keep
        // only "Class"; Report and the items above it keep only "Package" and "Report". [Activity
        // Diagram, Package, Report, Class, Object] becomes [Package, Report, Class], and with no
        // Report only Class items survive.
        bool aboveReport = false;
        for (int i = popup.Count() - 1; i >= 0; --i) {
            const std::u16string caption = popup.Item(i).caption;
            aboveReport = aboveReport || caption == u"Report";
            const bool keep =
                aboveReport ? (caption == u"Package" || caption == u"Report") : caption == u"Class";
            if (!keep)
                popup.Remove(i);
        }
    } else if (first.caption == u"&Activities...") {
        // Position 10 in the parent keeps only "Pac&kages..."; any other position keeps only
        // "&Classes...".
        KeepOnly(popup, indexInParent == 10 ? u"Pac&kages..." : u"&Classes...");
    } else if (first.caption == u"&Find in Diagram\tCtrl+Shift+F") {
        RemoveCaptions(popup, {u"Create I&nterface", u"Create &BeanInfo Class",
                               u"Create &Component...", u"Create &Enterprise Java Bean...",
                               u"Create &Servlet...", u"Create &Web Service Component..."});
    } else if (first.caption == u"&Open Diagram\tCtrl+Alt+D") {
        RemoveCaptions(popup, {u"&Move to Package...", u"&Convert to Package..."});
    }
    // The caption cases may have emptied the menu, and Item(0) needs at least one item.
    if (popup.Count() == 0)
        return;
    const MenuItem top = popup.Item(0);
    // Checks the top item after the caption trims: command 120 on top drops both 120 and 122,
    // while command 122 on top drops only 122.
    if (top.type == ItemType::Command && top.command == 120)
        RemoveCommands(popup, {120, 122});
    else if (top.type == ItemType::Command && top.command == 122)
        RemoveCommands(popup, {122});
}

void TrimDiagramPopup(Menu& popup) {
    if (popup.Count() == 0)
        return;
    const std::u16string first = popup.Item(0).caption;
    if (first == u"&Edit") {
        int removed = 0;
        int third = 0;
        // Removals are counted from the bottom, and third keeps the index of the third match.
        // Matches at 5, 6 and 7 are removed as 7, 6, 5, so third is 5 and the new popup goes where
        // the first of them stood. With one or two matches it goes to the top.
        for (int i = popup.Count() - 1; i >= 0; --i)
            if (In({u"Create I&nterface", u"Create &BeanInfo Class", u"Create &Component..."},
                   popup.Item(i).caption)) {
                popup.Remove(i);
                if (++removed == 3)
                    third = i;
            }
        if (removed > 0)
            if (Menu* ours = popup.InsertPopup(removed >= 3 ? third : 0, u"Kestrelforge")) {
                ours->InsertCommand(0, 30001, u"Open Painter");
                ours->InsertCommand(1, 30000, u"Find in Workspace");
            }
        // The search runs after the popup insert, so the index is current. The new command goes
        // right below the check entry, and nothing is added if that entry is missing.
        if (const int check = FindCaption(popup, u"&Check Model...\tF4"); check >= 0)
            popup.InsertCommand(check + 1, 30013, u"Check Model for Kestrelforge...");
    } else if (first == u"&New Diagram") {
        RemoveCaptions(popup, {u"&Move to Package...", u"Convert to &Package..."});
    } else if (first == u"Class Diagram") {
        // Keeps only the first item.
        while (popup.Count() > 1)
            popup.Remove(popup.Count() - 1);
    }
}

void TrimOutputPopup(Menu& popup) {
    if (popup.Count() > 0 && popup.Item(0).type == ItemType::Command &&
        popup.Item(0).command == 110)
        RemoveCommands(popup, {120, 122});
}

void TrimResultListPopup(Menu& popup) {
    if (popup.Count() > 0 && popup.Item(0).type == ItemType::Command &&
        popup.Item(0).command == 1006) {
        RemoveCommands(popup, {120, 122});
        // Index 9 counts the items left after commands 120 and 122 are gone.
        popup.Remove(9);
    }
}

} // namespace kf::model::ui
