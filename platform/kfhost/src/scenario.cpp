/*
 * Turns scenario text into a list of steps, one per line that holds words, and rejects any
 * malformed line by throwing ScenarioError. Each line is first skipped if it is a comment, then
 * split into UTF-16 words. The first word, the verb, is looked up in a fixed table that gives the
 * fewest and most words it takes. After that, checks for each verb test the shape of particular
 * words. Steps keep their line number, a UTF-8 verb and UTF-16 arguments, and the first bad line
 * stops the whole parse with a "file:line: message" error.
 */
#include "kf/kfhost/scenario.h"

#include <algorithm>
#include <map>

#include "kf/support/lines.h"
#include "kf/support/utf16.h"
#include "kf/support/words.h"

namespace kf::kfhost {

// The message becomes "file:line: text", for example ScenarioError("s", 2, "x") gives "s:2: x";
// callers and tests match on that prefix.
ScenarioError::ScenarioError(const std::string& file, int line, const std::string& message)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + message) {}

namespace {

// The word count a verb or dialog action accepts, and the usage text that follows "expected: "
// when a count is out of range.
struct Form {
    // Inclusive bounds on the words after the verb (or after the action, for dialog steps).
    std::size_t min, max;
    const char* usage;
};

// Fewest and most words after the verb.
const std::map<std::string, Form>& Forms() {
    // Built once on first use; lookup is by the exact, case-sensitive verb, so "Command" is an
    // unknown step.
    static const std::map<std::string, Form> forms = {
        {"command", {1, 2, "command <number> [<location>]"}},
        {"state", {2, 2, "state <menu> <number>"}},
        {"menu", {1, 2, "menu [records] main|<context menu name>|<group>"}},
        {"notify", {2, 2, "notify <kind> <location>"}},
        {"call", {1, 4, "call <method> [<argument>...]"}},
        {"fixture", {1, 1, "fixture <line of the tool's fixture>"}},
        {"fixture-reset", {0, 0, "fixture-reset"}},
        {"host", {1, 4, "host <host fixture line>"}},
        {"setting", {3, 3, "setting dword|string <name> <value>"}},
        {"file", {2, 2, "file readonly|writable <path>"}},
        {"custom-tool", {1, 3, "custom-tool dword|string <name> <value> | custom-tool clear"}},
        {"dialog", {1, 8, "dialog <action> ..."}},
        {"expect", {1, 1, "expect <text>"}},
        {"expect-not", {1, 1, "expect-not <text>"}},
        {"journal", {0, 0, "journal"}},
        {"windows", {0, 1, "windows [<window>]"}},
        {"send", {2, 4, "send <window> <message> [<wParam> [<lParam>]]"}},
        {"post", {2, 4, "post <window> <message> [<wParam> [<lParam>]]"}},
        {"popup", {2, 2, "popup <window> <first caption>"}},
        {"close", {1, 1, "close <view id>"}},
        {"stop", {0, 0, "stop"}},
        {"can-unload", {0, 0, "can-unload"}},
        {"loop", {0, 1, "loop [<milliseconds>]"}},
        {"screenshot", {2, 2, "screenshot <window> <file>"}},
        {"open", {1, 1, "open <file>"}},
        {"save", {1, 1, "save <file>"}},
        {"query-status", {3, 66, "query-status <view> <group> <command>..."}},
        {"exec", {3, 3, "exec <view> <group> <command>"}},
        {"toolbar", {0, 2, "toolbar [<group> <command>]"}},
    };
    return forms;
}

// Counts here leave out both "dialog" and the action word, so ParseScenario compares them against
// args.size() - 1.
const std::map<std::string, Form>& DialogForms() {
    static const std::map<std::string, Form> forms = {
        {"wait", {1, 2, "dialog wait <title> [<seconds>]"}},
        {"set", {2, 2, "dialog set <control id> <text>"}},
        {"choose", {2, 2, "dialog choose <control id> <entry text>"}},
        {"check", {2, 2, "dialog check <control id> <item path>"}},
        {"uncheck", {2, 2, "dialog uncheck <control id> <item path>"}},
        {"press", {1, 1, "dialog press <control id>"}},
        {"focus", {1, 1, "dialog focus <control id>"}},
        {"record", {0, 0, "dialog record"}},
        {"screenshot", {1, 1, "dialog screenshot <file>"}},
    };
    return forms;
}

// A decimal 32-bit signed number: the steps hand it on as a 32-bit value.
bool IsNumber(const std::u16string& w) {
    // An empty word is never a number.
    if (w.empty())
        return false;
    // A leading minus is skipped before the digits are read.
    std::size_t i = (w[0] == u'-') ? 1 : 0;
    // A lone "-" is rejected, as is anything over ten digits; that limit keeps the long long from
    // overflowing, since ten digits reach at most 9999999999.
    if (i == w.size() || w.size() - i > 10)
        return false;
    long long value = 0;
    for (; i < w.size(); ++i) {
        if (w[i] < u'0' || w[i] > u'9')
            return false;
        // Leading zeros are allowed, so "007" counts as a number.
        value = value * 10 + (w[i] - u'0');
    }
    // The negative bound is one larger: "-2147483648" passes, while "2147483648" fails, which the
    // tests check with a dialog control id.
    return value <= (w[0] == u'-' ? 2147483648LL : 2147483647LL);
}

// IsNumber has already ruled out an empty word, so w[0] is safe to read; four characters at most
// caps the value at 9999, and "-5" fails on its sign while "10000" fails on its length.
bool WaitSeconds(const std::u16string& w) {
    if (!IsNumber(w) || w[0] == u'-' || w.size() > 4)
        return false;
    // A word of only zeros ("0", "0000") is rejected, so the lowest wait is 1.
    return w.find_first_not_of(u'0') != std::u16string::npos;
}

// "Root/Child/Leaf": no empty text.
bool ValidPath(const std::u16string& path) {
    // An empty path, or one with a leading or trailing '/', would have an empty first or last
    // part.
    if (path.empty() || path.front() == u'/' || path.back() == u'/')
        return false;
    // "//" would mean an empty part in the middle, as in "Root//Leaf".
    return path.find(u"//") == std::u16string::npos;
}

} // namespace

// Exactly four hex digits in either case: "000d" and "000D" pass, "0x0D" fails on the 'x', and
// "000G" fails on the 'G'.
bool IsMenuGroup(std::u16string_view w) {
    return w.size() == 4 && std::all_of(w.begin(), w.end(), [](char16_t c) {
               return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') ||
                      (c >= u'a' && c <= u'f');
           });
}

std::vector<Step> ParseScenario(std::string_view text, const std::string& file) {
    std::vector<Step> steps;
    int number = 0;
    for (auto line : kf::support::SplitLines(text)) {
        ++number;
        // A comment is text: its quotes need not pair.
        if (const auto first = line.find_first_not_of(" \t");
            first != std::string_view::npos && line[first] == '#')
            continue;
        std::vector<std::u16string> w;
        // The splitter throws invalid_argument on bad quoting or escapes, such as an unterminated
        // quote or "\q"; the message is passed on with the file and line in front.
        try {
            w = kf::support::SplitWordsUtf16(line);
        } catch (const std::invalid_argument& e) {
            throw ScenarioError(file, number, e.what());
        }
        // A line with no words produces no step.
        if (w.empty())
            continue;
        Step s;
        s.line = number;
        // The verb is converted to UTF-8 for the table lookup and for error messages, while the
        // arguments stay UTF-16.
        s.verb = kf::support::Utf16ToUtf8(w[0]);
        s.args.assign(w.begin() + 1, w.end());
        auto it = Forms().find(s.verb);
        if (it == Forms().end())
            throw ScenarioError(file, number, "unknown step '" + s.verb + "'");
        // The count check runs before every check for a single verb, so those checks can index
        // within [min, max]; for example, "state" has at least two words, so args[1] exists.
        if (s.args.size() < it->second.min || s.args.size() > it->second.max)
            throw ScenarioError(file, number, std::string("expected: ") + it->second.usage);
        // The minimum of 1 for "dialog" guarantees that args[0], the action, exists.
        if (s.verb == "dialog") {
            auto action = kf::support::Utf16ToUtf8(s.args[0]);
            auto d = DialogForms().find(action);
            if (d == DialogForms().end())
                throw ScenarioError(file, number, "unknown dialog step '" + action + "'");
            // One is subtracted for the action word: "dialog wait T 1 2" has four arguments, three
            // after the action, which is more than wait's limit of 2.
            if (s.args.size() - 1 < d->second.min || s.args.size() - 1 > d->second.max)
                throw ScenarioError(file, number, std::string("expected: ") + d->second.usage);
            // Every other action has a minimum of at least 1, so args[1], the control id, exists
            // here.
            if (action != "wait" && action != "record" && action != "screenshot" &&
                !IsNumber(s.args[1]))
                throw ScenarioError(file, number, "a control id is a number");
            // The seconds are optional and are checked only when the third word is present.
            if (action == "wait" && s.args.size() == 3 && !WaitSeconds(s.args[2]))
                throw ScenarioError(file, number, "a wait takes 1 to 9999 seconds");
            // check and uncheck take exactly two words after the action, so args[2] is the item
            // path.
            if ((action == "check" || action == "uncheck") && !ValidPath(s.args[2]))
                throw ScenarioError(file, number, "an item path is texts separated by '/'");
        }
        // For "notify" the first word, the kind, must also be a number.
        if ((s.verb == "command" || s.verb == "notify") && !IsNumber(s.args[0]))
            throw ScenarioError(file, number,
                                "expected a number, not '" + kf::support::Utf16ToUtf8(s.args[0]) +
                                    "'");
        // The two-word form needs "records" first; a single word, even "records" itself, is taken
        // as the name.
        if (s.verb == "menu" && s.args.size() == 2 && s.args[0] != u"records")
            throw ScenarioError(file, number, "expected: menu [records] <name>");
        // wParam and lParam are optional, but any that is given must be a number; "send frame
        // WM_COMMAND 1 y" fails on args[3].
        if ((s.verb == "send" || s.verb == "post") && s.args.size() > 2 &&
            !(IsNumber(s.args[2]) && (s.args.size() < 4 || IsNumber(s.args[3]))))
            throw ScenarioError(file, number, "wParam and lParam are numbers");
        // close and loop need a non-negative number; for loop the word may be left out.
        if ((s.verb == "close" || s.verb == "loop") && !s.args.empty() &&
            (!IsNumber(s.args[0]) || s.args[0][0] == u'-'))
            throw ScenarioError(file, number, "expected a number");
        // args[0], the view, is free text; args[1] is the group, and every later word is a
        // command, several for query-status and exactly one for exec.
        if (s.verb == "query-status" || s.verb == "exec") {
            if (!IsMenuGroup(s.args[1]))
                throw ScenarioError(file, number,
                                    "a group is the last four hex digits of its menu id");
            for (std::size_t i = 2; i < s.args.size(); ++i)
                if (!IsNumber(s.args[i]))
                    throw ScenarioError(file, number, "expected a command number");
        }
        // The table allows 0 to 2 words, but one word alone is rejected here, so a toolbar step
        // takes none or both.
        if (s.verb == "toolbar" && !s.args.empty()) {
            if (s.args.size() != 2)
                throw ScenarioError(file, number, std::string("expected: ") + it->second.usage);
            if (!IsMenuGroup(s.args[0]))
                throw ScenarioError(file, number,
                                    "a group is the last four hex digits of its menu id");
            if (!IsNumber(s.args[1]))
                throw ScenarioError(file, number, "expected a command number");
        }
        if (s.verb == "state" && !IsNumber(s.args[1]))
            throw ScenarioError(file, number, "expected a command number");
        if (s.verb == "file" && s.args[0] != u"readonly" && s.args[0] != u"writable")
            throw ScenarioError(file, number, "expected: file readonly|writable <path>");
        if (s.verb == "setting" && s.args[0] != u"dword" && s.args[0] != u"string")
            throw ScenarioError(file, number, "expected: setting dword|string <name> <value>");
        // setting always has exactly three words, so args[2] exists.
        if (s.verb == "setting" && s.args[0] == u"dword" && !IsNumber(s.args[2]))
            throw ScenarioError(file, number, "a dword setting takes a number");
        if (s.verb == "custom-tool") {
            // "clear" must stand alone; a dword or string write needs a non-empty name and a
            // value, so `custom-tool string "" 1` is rejected.
            const bool clear = s.args[0] == u"clear" && s.args.size() == 1;
            const bool write = (s.args[0] == u"dword" || s.args[0] == u"string") &&
                               s.args.size() == 3 && !s.args[1].empty();
            if (!clear && !write)
                throw ScenarioError(file, number, std::string("expected: ") + it->second.usage);
            // This is reached only for the three-word write form, so args[2] exists.
            if (s.args[0] == u"dword" && !IsNumber(s.args[2]))
                throw ScenarioError(file, number, "a dword custom tool takes a number");
        }
        steps.push_back(std::move(s));
    }
    return steps;
}

} // namespace kf::kfhost
