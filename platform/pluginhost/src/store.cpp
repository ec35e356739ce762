/*
 * Reads and writes two line-based text formats: libraries, a header followed by quoted entry
 * triples, and targets, a "Save Format v" header followed by key-value lines, some of them
 * attribute lines with their own key. Parsing goes line by line and throws StoreError with the
 * file and line number at the first bad line. Text renders each format back with CRLF endings, and
 * Save writes that text to the path held in the object. Path helpers convert between UTF-16 text
 * and filesystem paths, and Target resolves its ';'-separated library list against its own folder.
 */
#include "kf/pluginhost/store.h"

#include <algorithm>
#include <stdexcept>

#include "kf/automation/names.h"
#include "kf/support/ansi.h"
#include "kf/support/files.h"
#include "kf/support/lines.h"
#include "kf/support/quoting.h"
#include "kf/support/utf16.h"

namespace kf::pluginhost {
namespace {

using kf::automation::EqualsNoCase;
using kf::automation::FoldCase;
using kf::support::Quote;
using kf::support::ReadFile;
using kf::support::WriteFile;

// Input that is not valid UTF-8 becomes an empty string.
std::u16string U16(std::string_view s) {
    return kf::support::Utf8ToUtf16(s).value_or(u"");
}
std::string U8(std::u16string_view s) {
    return kf::support::Utf16ToUtf8(s);
}

// Reads a quoted text at `i`; nullopt with `error` set when malformed.
std::optional<std::u16string> Unquote(std::string_view s, std::size_t& i, std::string& error) {
    try {
        // There are two failure paths: bad quoting throws invalid_argument, while good quoting
        // around bytes that are not UTF-8 returns nullopt.
        auto u = kf::support::Utf8ToUtf16(kf::support::Unquote(s, i));
        if (!u)
            error = "text is not UTF-8";
        return u;
    } catch (const std::invalid_argument& e) {
        error = e.what();
        return std::nullopt;
    }
}

void SkipBlanks(std::string_view s, std::size_t& i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
}

// Compares normalized, folded, '/'-separated forms. The appended '/' keeps "/a/bc" from counting
// as below "/a/b", and the strict size test means a folder is never below itself.
bool IsBelow(const std::filesystem::path& folder, const std::filesystem::path& file) {
    auto f = FoldCase(folder.lexically_normal().generic_u16string());
    auto p = FoldCase(file.lexically_normal().generic_u16string());
    if (!f.empty() && f.back() != u'/')
        f += u'/';
    return p.size() > f.size() && p.compare(0, f.size(), f) == 0;
}

} // namespace

StoreError::StoreError(const std::string& file, int line, const std::string& message)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + message) {}

// The copy is needed because make_preferred changes its object in place.
std::u16string PathText(const std::filesystem::path& p) {
    auto copy = p;
    return copy.make_preferred().u16string();
}

std::filesystem::path TextPath(std::u16string_view text) {
    std::filesystem::path p;
    try {
        p = std::filesystem::path(std::u16string(text));
    } catch (const std::filesystem::filesystem_error&) {
        // Where paths are bytes, a lone surrogate has no UTF-8 form the library accepts: it
        // is kept as its own three bytes, so the name is neither lost nor taken for another.
        p = std::filesystem::path(support::Utf16ToUtf8(text));
    }
    return p.make_preferred();
}

// --- libraries: "kf-library 1", then one `entry "name" "type" "source"` a line
Library Library::Load(const std::filesystem::path& file) {
    return Parse(ReadFile(file), file.string());
}

// Blank lines and lines starting with '#' after blanks are skipped everywhere, even before the
// header. The first other line must be exactly the header. Each later line needs exactly three
// quoted texts, with a name that is non-empty and unique ignoring case; for example, `entry "a"
// "b" "c" x` fails with "text after the entry's source".
Library Library::Parse(std::string_view text, const std::string& file) {
    Library lib{std::filesystem::path(file)};
    int number = 0;
    bool header = false;
    for (auto line : kf::support::SplitLines(text)) {
        ++number;
        std::size_t i = 0;
        SkipBlanks(line, i);
        if (i == line.size() || line[i] == '#')
            continue;
        if (!header) {
            if (line.substr(i) != "kf-library 1")
                throw StoreError(file, number, "not a library file (expected 'kf-library 1')");
            header = true;
            continue;
        }
        if (line.substr(i, 6) != "entry ")
            throw StoreError(file, number, "expected an entry line");
        i += 6;
        std::u16string parts[3];
        for (auto& part : parts) {
            SkipBlanks(line, i);
            std::string error;
            auto v = Unquote(line, i, error);
            if (!v)
                throw StoreError(file, number, error);
            part = std::move(*v);
        }
        SkipBlanks(line, i);
        if (i != line.size())
            throw StoreError(file, number, "text after the entry's source");
        if (parts[0].empty())
            throw StoreError(file, number, "an entry without a name");
        if (lib.Find(parts[0]))
            throw StoreError(file, number, "entry " + U8(parts[0]) + " appears twice");
        lib.entries_.push_back({std::move(parts[0]), std::move(parts[1]), std::move(parts[2])});
    }
    // A file holding only blanks and comments fails here as empty.
    if (!header)
        throw StoreError(file, number, "empty library file");
    return lib;
}

// A replaced entry keeps its position but takes the new entry's name casing.
void Library::Put(Entry entry) {
    for (auto& e : entries_)
        if (EqualsNoCase(e.name, entry.name)) {
            e = std::move(entry);
            return;
        }
    entries_.push_back(std::move(entry));
}

const Entry* Library::Find(std::u16string_view name) const {
    for (const auto& e : entries_)
        if (EqualsNoCase(e.name, name))
            return &e;
    return nullptr;
}

// Comments and blank lines from the loaded file are not kept.
std::string Library::Text() const {
    std::string out = "kf-library 1\r\n";
    for (const auto& e : entries_)
        out += "entry " + Quote(e.name) + " " + Quote(e.type) + " " + Quote(e.source) + "\r\n";
    return out;
}

void Library::Save() const {
    WriteFile(file_, Text());
}

// --- targets: the template's lines `key "value";`, plus `attribute "key" "value";`
// The IDE writes targets in the system's ANSI code page, and the plug-in creates new ones
// that way; ours are UTF-8. A file that is not UTF-8 is read as ANSI text.
Target Target::Load(const std::filesystem::path& file) {
    std::string bytes = ReadFile(file);
    // If the bytes fail UTF-8 decoding, the whole file is converted from ANSI, so one file is
    // never read as a mix of both.
    if (!kf::support::Utf8ToUtf16(bytes))
        bytes = U8(kf::support::FromAnsi(bytes));
    return Parse(bytes, file.string(), file);
}

// Unlike libraries, the header must be the very first line, and '#' lines are not comments. Each
// line's first blank-delimited word is its key, kept as written. An attribute line adds a quoted,
// non-empty key. Every line then needs a quoted value and a closing ';' with nothing after it.
Target Target::Parse(std::string_view text, const std::string& file, std::filesystem::path path) {
    Target t;
    t.file_ = std::move(path);
    int number = 0;
    bool header = false;
    for (auto line : kf::support::SplitLines(text)) {
        ++number;
        if (!header) {
            if (line.rfind("Save Format v", 0) != 0)
                throw StoreError(file, number, "not a target file (expected 'Save Format v...')");
            // The header is kept verbatim so that Text writes it back unchanged.
            t.header_ = std::string(line);
            header = true;
            continue;
        }
        std::size_t i = 0;
        SkipBlanks(line, i);
        if (i == line.size())
            continue;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        Line l;
        l.key = U16(line.substr(start, i - start));
        std::string error;
        SkipBlanks(line, i);
        if (l.key == u"attribute") {
            auto key = Unquote(line, i, error);
            if (!key)
                throw StoreError(file, number, error);
            if (key->empty())
                throw StoreError(file, number, "an attribute without a key");
            l.attribute = std::move(*key);
            SkipBlanks(line, i);
        }
        auto value = Unquote(line, i, error);
        if (!value)
            throw StoreError(file, number, error);
        l.value = std::move(*value);
        SkipBlanks(line, i);
        if (i >= line.size() || line[i] != ';')
            throw StoreError(file, number, "expected ';' after the value");
        ++i;
        SkipBlanks(line, i);
        if (i != line.size())
            throw StoreError(file, number, "text after ';'");
        t.lines_.push_back(std::move(l));
    }
    if (!header)
        throw StoreError(file, number == 0 ? 1 : number, "empty target file");
    return t;
}

Target Target::Create(std::filesystem::path file, std::u16string appName,
                      std::u16string appLibraryEntry) {
    Target t;
    t.file_ = std::move(file);
    // The one library entry given becomes both applib and the whole liblist.
    t.lines_ = {{u"appname", {}, std::move(appName)},
                {u"applib", {}, appLibraryEntry},
                {u"liblist", {}, appLibraryEntry},
                {u"type", {}, u"kf"}};
    return t;
}

// Keys match exactly and the first match wins. A missing key and an empty value both return an
// empty string.
std::u16string Target::GetLine(std::u16string_view key) const {
    for (const auto& l : lines_)
        if (l.key == key)
            return l.value;
    return {};
}

void Target::SetLine(std::u16string_view key, std::u16string value) {
    for (auto& l : lines_)
        if (l.key == key) {
            l.value = std::move(value);
            return;
        }
    lines_.push_back({std::u16string(key), {}, std::move(value)});
}

// The name goes through FoldCase before the exact key match. The name "attribute" is refused, so
// properties cannot read or write attribute lines.
std::u16string Target::GetProperty(std::u16string_view name) const {
    return name == u"attribute" ? std::u16string() : GetLine(FoldCase(name));
}

void Target::SetProperty(std::u16string_view name, std::u16string value) {
    if (name != u"attribute")
        SetLine(FoldCase(name), std::move(value));
}

std::u16string Target::GetAttribute(std::u16string_view key) const {
    for (const auto& l : lines_)
        if (l.key == u"attribute" && EqualsNoCase(l.attribute, key))
            return l.value;
    return {};
}

void Target::SetAttribute(std::u16string_view key, std::u16string value) {
    for (auto& l : lines_)
        if (l.key == u"attribute" && EqualsNoCase(l.attribute, key)) {
            l.value = std::move(value);
            return;
        }
    lines_.push_back({u"attribute", std::u16string(key), std::move(value)});
}

// Splits liblist at ';', skips empty items, and resolves relative items against the target's
// folder. With the target in /p and liblist "a.lib;;/x/b.lib", the result is /p/a.lib and
// /x/b.lib.
std::vector<std::filesystem::path> Target::Libraries() const {
    std::vector<std::filesystem::path> out;
    auto list = GetLine(u"liblist");
    std::size_t pos = 0;
    while (pos <= list.size()) {
        auto semi = list.find(u';', pos);
        auto item = list.substr(pos, semi == std::u16string::npos ? list.npos : semi - pos);
        // After the last item, pos moves past the end, which ends the loop.
        pos = semi == std::u16string::npos ? list.size() + 1 : semi + 1;
        if (item.empty())
            continue;
        auto p = TextPath(item);
        out.push_back(p.is_absolute() ? p : (file_.parent_path() / p).lexically_normal());
    }
    return out;
}

// A library inside the target's folder is written relative to it, with leading separators
// stripped; any other library is written whole. With folder /p, library /p/sub/a.lib gives
// sub/a.lib in preferred separators.
std::u16string Target::LibraryListEntry(const std::filesystem::path& library) const {
    auto folder = file_.parent_path();
    if (IsBelow(folder, library)) {
        auto text = library.lexically_normal().u16string();
        auto f = folder.lexically_normal().u16string();
        auto rest = text.substr(f.size());
        while (!rest.empty() && (rest.front() == u'/' || rest.front() == u'\\'))
            rest.erase(0, 1);
        return PathText(std::filesystem::path(rest));
    }
    return PathText(library);
}

std::optional<std::filesystem::path>
Target::FindLibrary(const std::filesystem::path& library) const {
    auto wanted = FoldCase(library.lexically_normal().generic_u16string());
    for (const auto& l : Libraries())
        if (FoldCase(l.generic_u16string()) == wanted)
            return l;
    return std::nullopt;
}

// With create set, a missing library file is first written empty, even when the list already names
// it. A library already listed is not appended again, and a ';' is added only when the list
// doesn't already end with one.
void Target::AddLibrary(const std::filesystem::path& library, bool create) {
    if (create && !std::filesystem::exists(library))
        Library(library).Save();
    if (FindLibrary(library))
        return;
    auto list = GetLine(u"liblist");
    if (!list.empty() && list.back() != u';')
        list += u';';
    SetLine(u"liblist", list + LibraryListEntry(library));
}

void Target::SetLibrarySearchPath(std::u16string paths) {
    SetLine(u"searchpath", std::move(paths));
}

// Only attribute lines write their attribute key, and every line ends in ";\r\n".
std::string Target::Text() const {
    std::string out = header_ + "\r\n";
    for (const auto& l : lines_) {
        out += U8(l.key) + " ";
        if (l.key == u"attribute")
            out += Quote(l.attribute) + " ";
        out += Quote(l.value) + ";\r\n";
    }
    return out;
}

void Target::Save() const {
    WriteFile(file_, Text());
}

} // namespace kf::pluginhost
