// Reader for .reg export files: keys in brackets, "name"="string" values, @ for the default.

#include "kf/registry/regfile.h"

#include <cstdint>
#include <optional>
#include <span>

#include "kf/support/lines.h"
#include "kf/support/littleendian.h"
#include "kf/support/utf16.h"

namespace kf::registry {
namespace {

// Folds only ASCII A to Z; other bytes, including multibyte UTF-8, pass unchanged, so names
// differing only in non-ASCII case stay distinct.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// regedit writes UTF-16LE with a byte order mark; REGEDIT4 files are narrow text.
std::string ToNarrow(std::string_view bytes) {
    // Only an FF FE start counts as UTF-16. Those two bytes are dropped and the rest is converted
    // to UTF-8, so both export formats reach Parse as narrow text.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
        return kf::support::Utf16ToUtf8(
            kf::support::Utf16LeUnits(std::span(data, bytes.size()).subspan(2)));
    }
    // A UTF-8 byte order mark is dropped so it cannot stick to the first line and spoil its header
    // or key.
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    return std::string(bytes);
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    // A trailing carriage return is removed here, so CRLF and LF files give the same lines.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Reads a quoted, backslash-escaped text starting at s[pos] == '"'; pos ends after it.
bool ReadQuoted(std::string_view s, std::size_t& pos, std::string& out) {
    if (pos >= s.size() || s[pos] != '"')
        return false;
    for (++pos; pos < s.size(); ++pos) {
        char c = s[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c == '\\' && pos + 1 < s.size())
            c = s[++pos];
        out += c;
    }
    // Without a closing quote this returns false, and callers skip the line.
    return false;
}

// "dword:" and exactly eight hexadecimal digits, as exports write them.
std::optional<std::uint32_t> Dword(std::string_view data) {
    constexpr std::string_view kPrefix = "dword:";
    // The prefix is matched without case and the length must be exactly 14, so "dword:1" fails.
    if (!Lower(data.substr(0, kPrefix.size())).starts_with(kPrefix) ||
        data.size() != kPrefix.size() + 8)
        return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : data.substr(kPrefix.size())) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return std::nullopt;
        // Each digit shifts in four bits: "00009c41" ends as 0x9c41, which is 40001.
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return value;
}

std::string HivePrefix(Hive hive) {
    return hive == Hive::LocalMachine ? "hkey_local_machine" : "hkey_current_user";
}

// Trailing backslashes go first and the path is lowered, so "HKLM\A\" becomes
// "hkey_local_machine\a". A short hive name is replaced only when it is the whole path or is
// followed by a backslash, so "hklmx" stays as it is.
std::string KeyId(std::string_view path) {
    while (!path.empty() && path.back() == '\\')
        path.remove_suffix(1);
    std::string id = Lower(path);
    // Accept the short hive names too.
    if (id.starts_with("hklm\\") || id == "hklm")
        id.replace(0, 4, "hkey_local_machine");
    if (id.starts_with("hkcu\\") || id == "hkcu")
        id.replace(0, 4, "hkey_current_user");
    return id;
}

} // namespace

RegFileRegistry RegFileRegistry::Parse(std::string_view bytes) {
    RegFileRegistry registry;
    const std::string text = ToNarrow(bytes);
    Key* current = nullptr;
    for (auto raw : kf::support::SplitLines(text)) {
        const std::string_view line = Trim(raw);
        if (line.empty() || line.front() == ';')
            continue;
        // Any bracket line ends the current key, even a damaged one without ], so values after it
        // are dropped until the next good key line.
        if (line.front() == '[') {
            current = nullptr;
            if (line.back() != ']')
                continue;
            std::string_view path = line.substr(1, line.size() - 2);
            // "[-path]" removes the key with all its values, and the values that follow are
            // skipped.
            if (path.starts_with("-")) {
                registry.keys_.erase(KeyId(path.substr(1)));
                continue;
            }
            // operator[] creates the key when it is new and reuses it when the same key appears
            // again, so values from repeated sections merge.
            current = &registry.keys_[KeyId(path)];
            continue;
        }
        if (current == nullptr)
            continue;

        std::string name;
        std::size_t pos = 0;
        // @ names the default value, which is stored under the empty name.
        if (line.front() == '@') {
            pos = 1;
        } else if (!ReadQuoted(line, pos, name)) {
            continue;
        }
        std::string_view rest = Trim(line.substr(pos));
        if (rest.empty() || rest.front() != '=')
            continue;
        rest = Trim(rest.substr(1));
        const std::string key = Lower(name);
        // A value replaces any earlier one of that name, whatever its type.
        current->strings.erase(key);
        current->dwords.erase(key);
        if (rest == "-")
            continue;
        std::string data;
        std::size_t dataPos = 0;
        if (ReadQuoted(rest, dataPos, data))
            current->strings[key] = std::move(data);
        else if (const auto number = Dword(rest))
            current->dwords[key] = *number;
    }
    return registry;
}

// Builds the same id form that Parse stored. An empty keyPath gives "hkey_current_user\", which
// loses its backslash and matches a bare hive section.
bool RegFileRegistry::KeyExists(Hive hive, std::string_view keyPath) const {
    return keys_.contains(KeyId(HivePrefix(hive) + "\\" + std::string(keyPath)));
}

const RegFileRegistry::Key* RegFileRegistry::Find(Hive hive, std::string_view keyPath) const {
    auto key = keys_.find(KeyId(HivePrefix(hive) + "\\" + std::string(keyPath)));
    return key == keys_.end() ? nullptr : &key->second;
}

std::optional<std::string> RegFileRegistry::ReadString(Hive hive, std::string_view keyPath,
                                                       std::string_view valueName,
                                                       std::size_t bufferSize) const {
    const Key* key = Find(hive, keyPath);
    if (!key)
        return std::nullopt;
    auto value = key->strings.find(Lower(valueName));
    if (value == key->strings.end())
        return std::nullopt;
    // The size plus one terminating zero must fit: "user" fits a bufferSize of 5 but not 4, and a
    // bufferSize of 0 never fits.
    if (value->second.size() + 1 > bufferSize)
        return std::nullopt;
    return value->second;
}

std::optional<std::uint32_t> RegFileRegistry::ReadDword(Hive hive, std::string_view keyPath,
                                                        std::string_view valueName) const {
    const Key* key = Find(hive, keyPath);
    if (!key)
        return std::nullopt;
    auto value = key->dwords.find(Lower(valueName));
    return value == key->dwords.end() ? std::nullopt : std::optional(value->second);
}

} // namespace kf::registry
