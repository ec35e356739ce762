// A reader over the real registry for the registry dump the Linux tests use too.
#pragma once

#include <windows.h>

#include <string>

#include "registrysnapshot.h"

namespace kf::model::wintest {

class WindowsRegistryReader final : public testing::RegistryReader {
public:
    bool Exists(RegistryRoot root, const std::u16string& path) override;
    std::vector<std::u16string> SubKeys(RegistryRoot root, const std::u16string& path) override;
    std::vector<std::pair<std::u16string, RegistryValue>>
    Values(RegistryRoot root, const std::u16string& path) override;
};

std::u16string U16(const std::wstring& text);

} // namespace kf::model::wintest
