/*
 * Parses the fixture text line by line into a Fixture. Setting lines (version, menus, journal,
 * refresh, generate, reverse) overwrite a field, and later lines win. Fail and unknown lines
 * append fault switches keyed by Kind.Member. The step verbs (status, close, report, open,
 * active-model, active-diagram, select, ext) are queued in file order with their words and line
 * number, to be applied later. A malformed line stops the parse with a FileError naming the file
 * and line; FailureFor and IsUnknown are the lookups the dispatch side makes against the parsed
 * switches.
 */
#include "kf/draftora/fixture.h"

#include "kf/automation/names.h"
#include "kf/support/lines.h"
#include "kf/support/utf16.h"
#include "kf/support/words.h"

namespace kf::draftora {

// The message reads "file:line: message", for example "fx.txt:3: expected: version <text>".
FileError::FileError(const std::string& file, int line, const std::string& message)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + message) {}

namespace {

// Only the literal "*" is a wildcard; any other pattern must equal the kind exactly, case
// included, while members are compared ignoring case.
bool KindMatches(const std::string& pattern, std::string_view kind) {
    return pattern == "*" || pattern == kind;
}

// "Kind.Member" into its parts.
bool SplitMember(const std::u16string& word, std::string& kind, std::u16string& member) {
    // Rejects a word with no dot, a leading dot (".Open") or a trailing one ("Model."); the split
    // is at the first dot, so "Model.Sub.Open" gives kind "Model" and member "Sub.Open".
    auto dot = word.find(u'.');
    if (dot == std::u16string::npos || dot == 0 || dot + 1 == word.size())
        return false;
    kind = kf::support::Utf16ToUtf8(word.substr(0, dot));
    member = word.substr(dot + 1);
    return true;
}

} // namespace

const Fixture::Failure* Fixture::FailureFor(std::string_view kind,
                                            std::u16string_view member) const {
    // Entries are tried in file order, so an earlier "fail *.Open" shadows a later "fail
    // Model.Open"; the pointer returned is into `failures` and lasts only while that vector is
    // unchanged.
    for (const auto& f : failures)
        if (KindMatches(f.kind, kind) && kf::automation::EqualsNoCase(f.member, member))
            return &f;
    return nullptr;
}

bool Fixture::IsUnknown(std::string_view kind, std::u16string_view member) const {
    for (const auto& u : unknowns)
        if (KindMatches(u.kind, kind) && kf::automation::EqualsNoCase(u.member, member))
            return true;
    return false;
}

Fixture ParseFixture(std::string_view text, const std::string& file) {
    Fixture fx;
    // Every line is counted, blank and comment lines included, so the numbers in errors match the
    // file as an editor shows it.
    int number = 0;
    for (auto line : kf::support::SplitLines(text)) {
        ++number;
        std::vector<std::u16string> w;
        // A splitting error from the word splitter is rethrown with the file and line attached.
        try {
            w = kf::support::SplitWordsUtf16(line);
        } catch (const std::invalid_argument& e) {
            throw FileError(file, number, e.what());
        }
        // A line whose first word starts with '#' is a comment and is dropped whole.
        if (w.empty() || w[0][0] == u'#')
            continue;
        auto verb = kf::support::Utf16ToUtf8(w[0]);
        // Counts only the words after the verb: need(1, 2, …) accepts "fail X" and "fail X text"
        // but not "fail" or "fail X a b". Blank lines were skipped above, so w.size() is at least
        // 1 and the subtraction cannot wrap.
        auto need = [&](std::size_t min, std::size_t max, const char* form) {
            if (w.size() - 1 < min || w.size() - 1 > max)
                throw FileError(file, number, std::string("expected: ") + form);
        };
        if (verb == "version") {
            need(1, 1, "version <text>");
            fx.version = w[1];
        } else if (verb == "menus") {
            need(1, 1, "menus <menu XML file>");
            fx.menuFile = w[1];
        } else if (verb == "status") {
            need(1, 1, "status <text>");
            // A step keeps the words after the verb and its line number, so a failure when it is
            // applied can still point at this line.
            fx.steps.push_back({verb, {w.begin() + 1, w.end()}, number});
        } else if (verb == "close" || verb == "report") {
            need(1, 1, (verb + " <model file>").c_str());
            fx.steps.push_back({verb, {w.begin() + 1, w.end()}, number});
        } else if (verb == "journal" || verb == "refresh") {
            const std::string form = verb + " on|off";
            need(1, 1, form.c_str());
            // The check is exact: "On" or "ON" is rejected.
            if (w[1] != u"on" && w[1] != u"off")
                throw FileError(file, number, "expected: " + form);
            (verb == "journal" ? fx.journal : fx.refresh) = w[1] == u"on";
        } else if (verb == "generate" || verb == "reverse") {
            const std::string form = verb + " true|false";
            need(1, 1, form.c_str());
            if (w[1] != u"true" && w[1] != u"false")
                throw FileError(file, number, "expected: " + form);
            (verb == "generate" ? fx.generate : fx.reverse) = w[1] == u"true";
        } else if (verb == "fail") {
            need(1, 2, "fail <Kind.Member> [<description>]");
            Fixture::Failure f;
            if (!SplitMember(w[1], f.kind, f.member))
                throw FileError(file, number,
                                "expected Kind.Member, got " + kf::support::Utf16ToUtf8(w[1]));
            if (w.size() > 2)
                f.description = w[2];
            fx.failures.push_back(std::move(f));
        } else if (verb == "unknown") {
            need(1, 1, "unknown <Kind.Member>");
            Fixture::Unknown u;
            if (!SplitMember(w[1], u.kind, u.member))
                throw FileError(file, number,
                                "expected Kind.Member, got " + kf::support::Utf16ToUtf8(w[1]));
            fx.unknowns.push_back(std::move(u));
        } else if (verb == "open" || verb == "active-model") {
            need(1, 1, (verb + " <model file>").c_str());
            fx.steps.push_back({verb, {w.begin() + 1, w.end()}, number});
        } else if (verb == "active-diagram") {
            need(1, 2, "active-diagram <model file> [<package code>]");
            fx.steps.push_back({verb, {w.begin() + 1, w.end()}, number});
        } else if (verb == "select") {
            // The model file and package code are required, and up to 62 class codes may follow.
            need(2, 64, "select <model file> <package code> [<class code>...]");
            fx.steps.push_back({verb, {w.begin() + 1, w.end()}, number});
        } else if (verb == "ext") {
            // The word count alone picks the form: three words mean no package code, four mean the
            // second word is one.
            need(3, 4, "ext <model file> [<package code>] <name> <value>");
            fx.steps.push_back({verb, {w.begin() + 1, w.end()}, number});
        } else {
            // An unknown verb, a misspelling included, stops the whole parse instead of being
            // passed over.
            throw FileError(file, number, "unknown line kind '" + verb + "'");
        }
    }
    return fx;
}

} // namespace kf::draftora
