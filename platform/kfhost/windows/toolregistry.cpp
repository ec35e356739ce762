// On Windows the tool's registry is the registry: the values go where the plug-in reads them.
// The registry outlives the run (scenarios share a prefix under Wine), so a scenario clears
// what it wrote.
#include <windows.h>

#include <stdexcept>
#include <string>

#include "kf/draftora/tool.h"
#include "kf/kfhost/runplatform.h"
#include "kf/pluginhost/services.h"

namespace kf::kfhost {
namespace {

// The key below HKEY_CURRENT_USER is kRegistryHome followed by General\CustomTools; each char16_t
// is copied into a 16-bit wchar_t unchanged.
std::wstring CustomToolsKey() {
    const std::u16string_view home = draftora::kRegistryHome;
    return std::wstring(home.begin(), home.end()) + L"General\\CustomTools";
}

class WindowsToolRegistry final : public ToolRegistry {
public:
    void WriteCustomTool(const std::u16string& kind, const std::u16string& name,
                         const std::u16string& value) override {
        HKEY key = nullptr;
        // The key is created when it is missing, so a write after ClearCustomTools still succeeds.
        if (RegCreateKeyExW(HKEY_CURRENT_USER, CustomToolsKey().c_str(), 0, nullptr, 0,
                            KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
            throw std::runtime_error("cannot open the tool's custom tools key");
        const std::wstring n(name.begin(), name.end());
        LONG rc;
        if (kind == u"dword") {
            // "dword" values are parsed as decimal by std::stol, which throws on text that is not
            // a number; "-1" is stored as 0xFFFFFFFF.
            const DWORD number = static_cast<DWORD>(std::stol(pluginhost::Utf8(value)));
            rc = RegSetValueExW(key, n.c_str(), 0, REG_DWORD,
                                reinterpret_cast<const BYTE*>(&number), sizeof number);
        } else {
            const std::wstring text(value.begin(), value.end());
            rc = RegSetValueExW(key, n.c_str(), 0, REG_SZ,
                                reinterpret_cast<const BYTE*>(text.c_str()),
                                static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
        }
        // The key is closed before `rc` is checked, so a throw leaves no open handle.
        RegCloseKey(key);
        if (rc != ERROR_SUCCESS)
            throw std::runtime_error("cannot write the custom tool " + pluginhost::Utf8(name));
    }
    void ClearCustomTools() override {
        // A missing key (ERROR_FILE_NOT_FOUND) counts as already cleared.
        const LONG rc = RegDeleteTreeW(HKEY_CURRENT_USER, CustomToolsKey().c_str());
        if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND)
            throw std::runtime_error("cannot remove the tool's custom tools key");
        // Its result is not checked, so a key that is already gone raises no error.
        RegDeleteKeyW(HKEY_CURRENT_USER, CustomToolsKey().c_str());
    }
};

} // namespace

// The path is ignored, because the values go to the user's registry and not to a file.
std::unique_ptr<ToolRegistry> MakeToolRegistry(const std::filesystem::path&) {
    return std::make_unique<WindowsToolRegistry>();
}

} // namespace kf::kfhost
