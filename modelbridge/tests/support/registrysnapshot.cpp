/*
 * Renders registry subtrees as sorted text so tests can compare whole registrations, and keeps an
 * in-memory registry to run them against. DumpKey walks a key depth first, printing its header,
 * then its values, then its subkeys, each sorted without regard to ASCII case, so the text does
 * not depend on storage order. DumpPluginKeys gathers the program-id keys, the class-id keys of
 * the class table and the plug-in keys under both the machine and the user root. MemoryRegistry
 * finds names through their lowercased form while keeping a spelling to show, and one write
 * counter lets a test make writes fail after a set number.
 */
#include "registrysnapshot.h"

#include <algorithm>
#include <cstdio>

#include "kf/model/classtable.h"
#include "kf/support/utf16.h"

namespace kf::model::testing {
namespace {

// Only ASCII letters are folded; any other character is returned unchanged.
char16_t Lower(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
}

std::u16string LowerText(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out)
        c = Lower(c);
    return out;
}

// Splits on backslashes and keeps empty parts: "a\b" gives "a" and "b", "a\" gives "a" and "", and
// an empty path gives no parts at all, which callers read as the root itself.
std::vector<std::u16string> SplitPath(const std::u16string& path) {
    std::vector<std::u16string> parts;
    size_t start = 0;
    while (start <= path.size() && !path.empty()) {
        size_t end = path.find(u'\\', start);
        if (end == std::u16string::npos)
            end = path.size();
        parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Values outside the four listed roots print as "?".
const char* RootName(RegistryRoot root) {
    switch (root) {
    case RegistryRoot::ClassesRoot:
        return "HKCR";
    case RegistryRoot::CurrentUser:
        return "HKCU";
    case RegistryRoot::LocalMachine:
        return "HKLM";
    case RegistryRoot::Users:
        return "HKU";
    }
    return "?";
}

// Escapes quotes and backslashes after converting to UTF-8, so a value u"a\"b" is written as
// "a\"b" with the quote kept inside.
std::string Quote(std::u16string_view text) {
    std::string out = "\"";
    for (char c : ToUtf8(text)) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

bool LessNoCase(const std::u16string& a, const std::u16string& b) {
    return LowerText(a) < LowerText(b);
}

// The header comes first, then the values, then each subkey recursively with its full path, so a
// subtree prints in one depth-first block; the default value (empty name) prints as @ and a DWORD
// as eight hex digits, e.g. 1 gives dword:00000001.
void DumpKey(RegistryReader& registry, RegistryRoot root, const std::u16string& path,
             std::string& out) {
    out += std::string("[") + RootName(root) + "\\" + ToUtf8(path) + "]\n";
    auto values = registry.Values(root, path);
    std::sort(values.begin(), values.end(),
              [](const auto& a, const auto& b) { return LessNoCase(a.first, b.first); });
    for (const auto& [name, value] : values) {
        out += name.empty() ? std::string("@") : Quote(name);
        out += '=';
        if (value.type == RegistryValue::Type::Dword) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "dword:%08x", static_cast<unsigned>(value.number));
            out += buf;
        } else {
            out += Quote(value.text);
        }
        out += '\n';
    }
    auto subkeys = registry.SubKeys(root, path);
    std::sort(subkeys.begin(), subkeys.end(), LessNoCase);
    for (const auto& sub : subkeys)
        DumpKey(registry, root, path + u'\\' + sub, out);
}

} // namespace

std::string ToUtf8(std::u16string_view text) {
    return kf::support::Utf16ToUtf8(text);
}

std::u16string FromAscii(std::string_view text) {
    return std::u16string(text.begin(), text.end());
}

// A missing key adds nothing, so absent registrations simply vanish from the snapshot.
std::string DumpTree(RegistryReader& registry, RegistryRoot root, const std::u16string& path) {
    std::string out;
    if (registry.Exists(root, path))
        DumpKey(registry, root, path, out);
    return out;
}

// Order is fixed as program ids, then class ids, then the machine and user plug-in keys;
// rfind(prefix, 0) == 0 is a case-insensitive starts-with test on each top-level name.
std::string DumpPluginKeys(RegistryReader& registry) {
    std::string out;
    auto top = registry.SubKeys(RegistryRoot::ClassesRoot, u"");
    std::sort(top.begin(), top.end(), LessNoCase);
    const std::u16string prefix = LowerText(kProgIdPrefix);
    for (const auto& name : top)
        if (LowerText(name).rfind(prefix, 0) == 0)
            out += DumpTree(registry, RegistryRoot::ClassesRoot, name);
    for (const ClassEntry& entry : kClassTable)
        out += DumpTree(registry, RegistryRoot::ClassesRoot, u"CLSID\\" + ClassIdText(entry));
    const std::u16string plugins = u"Software\\Tevron\\Kestrelforge\\10.0\\KFPlugins";
    out += DumpTree(registry, RegistryRoot::LocalMachine, plugins);
    out += DumpTree(registry, RegistryRoot::CurrentUser, plugins);
    return out;
}

// --- MemoryRegistry ---------------------------------------------------------------------

bool MemoryRegistry::Write() {
    // failAfterWrites counts the writes still allowed: 0 fails every write, 2 lets two writes
    // through and fails the third, and a negative value never fails.
    if (failAfterWrites == 0)
        return false;
    if (failAfterWrites > 0)
        --failAfterWrites;
    return true;
}

// Each part is looked up lowercased, so "Software\X" and "SOFTWARE\x" reach the same node; an
// empty path yields the root's node.
MemoryRegistry::Node* MemoryRegistry::Find(RegistryRoot root, const std::u16string& path) {
    Node* node = &roots_[root];
    for (const auto& part : SplitPath(path)) {
        auto it = node->children.find(LowerText(part));
        if (it == node->children.end())
            return nullptr;
        node = &it->second;
    }
    return node;
}

// Creating several missing levels uses only one write; an existing child keeps the spelling it was
// first created with.
ResultCode MemoryRegistry::CreateKey(RegistryRoot root, const std::u16string& path) {
    if (!Write())
        return kFail;
    Node* node = &roots_[root];
    for (const auto& part : SplitPath(path)) {
        Node& child = node->children[LowerText(part)];
        if (child.name.empty())
            child.name = part;
        node = &child;
    }
    return kOk;
}

bool MemoryRegistry::KeyExists(RegistryRoot root, const std::u16string& path) {
    return Find(root, path) != nullptr;
}

// The write is counted before the path is checked, so an empty path still uses one up; a missing
// parent is success because the key is already gone.
ResultCode MemoryRegistry::DeleteTree(RegistryRoot root, const std::u16string& path) {
    if (!Write())
        return kFail;
    auto parts = SplitPath(path);
    if (parts.empty())
        return kFail;
    std::u16string last = parts.back();
    parts.pop_back();
    Node* parent = &roots_[root];
    for (const auto& part : parts) {
        auto it = parent->children.find(LowerText(part));
        if (it == parent->children.end())
            return kOk;
        parent = &it->second;
    }
    parent->children.erase(LowerText(last));
    return kOk;
}

// Absent or non-empty keys return kOk without using a write; only a truly empty key reaches
// DeleteTree.
ResultCode MemoryRegistry::DeleteKeyIfEmpty(RegistryRoot root, const std::u16string& path) {
    Node* node = Find(root, path);
    if (!node || !node->children.empty() || !node->values.empty())
        return kOk;
    return DeleteTree(root, path);
}

// The key must exist first, and that check fails without using a write; the value keeps the
// spelling of its latest set, so setting "Name" then "NAME" leaves one value shown as "NAME".
ResultCode MemoryRegistry::SetValue(RegistryRoot root, const std::u16string& path,
                                    const std::u16string& name, const RegistryValue& value) {
    Node* node = Find(root, path);
    if (!node)
        return kFail;
    if (!Write())
        return kFail;
    node->values[LowerText(name)] = {name, value};
    return kOk;
}

// A missing key is success with no write used, but an existing key uses a write even when the
// value is absent.
ResultCode MemoryRegistry::DeleteValue(RegistryRoot root, const std::u16string& path,
                                       const std::u16string& name) {
    Node* node = Find(root, path);
    if (!node)
        return kOk;
    if (!Write())
        return kFail;
    node->values.erase(LowerText(name));
    return kOk;
}

// Returns the stored spellings, not the lowercased lookup names.
std::vector<std::u16string> MemoryRegistry::SubKeys(RegistryRoot root, const std::u16string& path) {
    std::vector<std::u16string> names;
    if (Node* node = Find(root, path))
        for (const auto& [key, child] : node->children)
            names.push_back(child.name);
    return names;
}

std::vector<std::pair<std::u16string, RegistryValue>>
MemoryRegistry::Values(RegistryRoot root, const std::u16string& path) {
    std::vector<std::pair<std::u16string, RegistryValue>> values;
    if (Node* node = Find(root, path))
        for (const auto& [key, entry] : node->values)
            values.push_back(entry);
    return values;
}

} // namespace kf::model::testing
