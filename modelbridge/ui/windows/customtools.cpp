/*
 * Reads the values under the user's CustomTools registry key into a list, keeping DWORD numbers
 * and strings by name and skipping values of other types.
 */
#include "kf/model/ui/customtools.h"

#include <windows.h>

#include <string>

namespace kf::model::ui {

// registryHome is joined with no separator, so it must supply the trailing backslash. Each UTF-16
// unit is widened as it is. A key that cannot be opened gives an empty list.
std::vector<CustomToolValue> ReadCustomTools(std::u16string_view registryHome) {
    std::vector<CustomToolValue> values;
    const std::wstring path =
        std::wstring(registryHome.begin(), registryHome.end()) + L"General\\CustomTools";
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return values;
    for (DWORD index = 0;; ++index) {
        // Declared inside the loop so both lengths start fresh each time, since RegEnumValueW
        // overwrites them with what it read.
        wchar_t name[256];
        DWORD nameLength = 256, type = 0;
        BYTE data[512];
        DWORD size = sizeof data;
        const LONG rc = RegEnumValueW(key, index, name, &nameLength, nullptr, &type, data, &size);
        if (rc == ERROR_MORE_DATA)
            continue; // a value too long for a command number
        // ERROR_NO_MORE_ITEMS after the last value ends the loop here, as does any other error.
        if (rc != ERROR_SUCCESS)
            break;
        CustomToolValue value;
        value.name.assign(name, name + nameLength);
        if (type == REG_DWORD && size == sizeof(DWORD)) {
            DWORD number = 0;
            memcpy(&number, data, sizeof number);
            value.dword = number;
        } else if (type == REG_SZ) {
            const auto* text = reinterpret_cast<const wchar_t*>(data);
            // Size is in bytes and includes stored terminators, which are stripped: 8 bytes
            // holding "abc" and its terminator give length 4, trimmed to 3.
            std::size_t length = size / sizeof(wchar_t);
            while (length > 0 && text[length - 1] == L'\0')
                --length;
            value.text = std::u16string(text, text + length);
        } else {
            continue;
        }
        values.push_back(std::move(value));
    }
    RegCloseKey(key);
    return values;
}

} // namespace kf::model::ui
