#pragma once
// The generator's registry settings as the Windows tests set them: the Java key below
// HKEY_LOCAL_MACHINE, written and removed whole. Tests that use it share a CTest resource lock,
// since they run in one Wine prefix.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace kf::wintest {

inline constexpr const char* kGeneratorRoot = "SOFTWARE\\Tevron";
inline constexpr const char* kJavaKey = "SOFTWARE\\Tevron\\Kestrelforge\\10.0\\Java";

inline void SetRegistryValue(const char* keyPath, const char* name, const std::string& value) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
}

inline void ClearGeneratorRegistry() {
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, kGeneratorRoot);
}

} // namespace kf::wintest
