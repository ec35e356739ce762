/*
 * Reads the live Windows registry through the Win32 API for the shared registry-reader interface.
 * Each method maps the root to its predefined HKEY, opens the path read-only, enumerates, closes
 * the key, and converts each wide string to a UTF-16 string. If the key cannot be opened, the
 * result is false or an empty list.
 */
#include "winregistryreader.h"

namespace kf::model::wintest {
namespace {

HKEY RootKey(RegistryRoot root) {
    switch (root) {
    case RegistryRoot::ClassesRoot:
        return HKEY_CLASSES_ROOT;
    case RegistryRoot::CurrentUser:
        return HKEY_CURRENT_USER;
    case RegistryRoot::LocalMachine:
        return HKEY_LOCAL_MACHINE;
    case RegistryRoot::Users:
        return HKEY_USERS;
    }
    return HKEY_CLASSES_ROOT;
}

// This cast works because wchar_t is 16 bits on Windows, which matches char16_t.
const wchar_t* W(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

} // namespace

// Copies each wchar_t unit into a char16_t.
std::u16string U16(const std::wstring& text) {
    return std::u16string(text.begin(), text.end());
}

bool WindowsRegistryReader::Exists(RegistryRoot root, const std::u16string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(RootKey(root), W(path), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

std::vector<std::u16string> WindowsRegistryReader::SubKeys(RegistryRoot root,
                                                           const std::u16string& path) {
    std::vector<std::u16string> names;
    HKEY key = nullptr;
    if (RegOpenKeyExW(RootKey(root), W(path), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return names;
    // The loop ends on ERROR_NO_MORE_ITEMS or on any other failure, such as a name longer than 255
    // characters.
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD size = 256;
        if (RegEnumKeyExW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.push_back(U16(std::wstring(name, size)));
    }
    RegCloseKey(key);
    return names;
}

std::vector<std::pair<std::u16string, RegistryValue>>
WindowsRegistryReader::Values(RegistryRoot root, const std::u16string& path) {
    std::vector<std::pair<std::u16string, RegistryValue>> values;
    HKEY key = nullptr;
    if (RegOpenKeyExW(RootKey(root), W(path), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return values;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameSize = 256, type = 0, dataSize = 0;
        // With null data, this first call only reports the value's byte size in dataSize.
        if (RegEnumValueW(key, i, name, &nameSize, nullptr, &type, nullptr, &dataSize) !=
            ERROR_SUCCESS)
            break;
        // The extra zeroed wchar_t leaves room if the stored string has no terminator.
        std::vector<BYTE> data(dataSize + sizeof(wchar_t));
        // The first call overwrote nameSize with the name's length, so it must be reset.
        nameSize = 256;
        if (RegEnumValueW(key, i, name, &nameSize, nullptr, &type, data.data(), &dataSize) !=
            ERROR_SUCCESS)
            break;
        RegistryValue value;
        if (type == REG_DWORD) {
            value.type = RegistryValue::Type::Dword;
            value.number = *reinterpret_cast<DWORD*>(data.data());
        } else {
            const wchar_t* text = reinterpret_cast<const wchar_t*>(data.data());
            size_t length = dataSize / sizeof(wchar_t);
            // Trailing nulls are trimmed, so a REG_SZ "ab" stored as 6 bytes gives length 3, then
            // 2.
            while (length > 0 && text[length - 1] == L'\0')
                --length;
            value.text = U16(std::wstring(text, length));
            // Other types, such as REG_BINARY (3), become "<type 3>".
            if (type != REG_SZ)
                value.text = u"<type " + U16(std::to_wstring(type)) + u">";
        }
        values.emplace_back(U16(std::wstring(name, nameSize)), value);
    }
    RegCloseKey(key);
    return values;
}

} // namespace kf::model::wintest
