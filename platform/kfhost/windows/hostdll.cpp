#include "hostdll.h"

#include <stdexcept>

#include "windowsteps.h"
#include <vector>

namespace kf::kfhost {
namespace {

const wchar_t kMenuServiceServer[] =
    L"CLSID\\{7C3E0007-BB5E-4D2B-ADC1-6D353AE4F17D}\\InprocServer32";

using FixtureFn = HRESULT(__stdcall*)(LONG, const wchar_t* const*);
using SettingFn = HRESULT(__stdcall*)(const wchar_t*, const wchar_t*, const wchar_t*);
using DumpFn = HRESULT(__stdcall*)(const wchar_t*);
using FreeFn = HRESULT(__stdcall*)();
using CloseViewFn = HRESULT(__stdcall*)(LONG);

std::wstring W(const std::u16string& s) {
    return std::wstring(s.begin(), s.end());
}

class DllHostSide final : public HostSide {
public:
    DllHostSide(FixtureFn fixture, SettingFn setting, DumpFn dump, DumpFn records, FreeFn free,
                FreeFn closeViews)
        : fixture_(fixture), setting_(setting), dump_(dump), records_(records), free_(free),
          closeViews_(closeViews) {}

    void Fixture(const std::vector<std::u16string>& words) override {
        // Checked here as well, for the same message as in memory; the DLL only says no.
        pluginhost::HostFixture check;
        pluginhost::ApplyHostFixtureLine(check, words);
        std::vector<std::wstring> w;
        for (const auto& word : words)
            w.push_back(W(word));
        std::vector<const wchar_t*> p;
        for (const auto& word : w)
            p.push_back(word.c_str());
        if (FAILED(fixture_(static_cast<LONG>(p.size()), p.data())))
            throw std::invalid_argument("pluginhost.dll refuses this host fixture line");
    }
    // The plug-in reads its settings from the registry: the value goes there.
    void Setting(const std::u16string& kind, const std::u16string& name,
                 const std::u16string& value) override {
        if (FAILED(setting_(W(kind).c_str(), W(name).c_str(), W(value).c_str())))
            throw std::runtime_error("pluginhost.dll cannot write the setting " +
                                     pluginhost::Utf8(name));
    }
    void DumpMenus(const std::u16string& menuId) override { dump_(W(menuId).c_str()); }
    void DumpMenuRecords(const std::u16string& menuId) override { records_(W(menuId).c_str()); }
    void FreeMenus() override { free_(); }
    void CloseViews() override {
        if (closeViews_)
            closeViews_();
    }
    std::optional<std::int32_t> CloseView(std::int32_t viewId) override {
        if (!closeView_)
            return std::nullopt;
        return closeView_(viewId);
    }
    // The plug-in's module as COM loaded it; S_OK once nothing of it is in use.
    std::optional<std::int32_t> CanUnloadNow() override {
        HMODULE plugin = GetModuleHandleW(L"modelbridge.dll");
        auto canUnload = plugin ? reinterpret_cast<FreeFn>(reinterpret_cast<void*>(
                                      GetProcAddress(plugin, "DllCanUnloadNow")))
                                : nullptr;
        return canUnload ? canUnload() : S_OK; // not loaded: nothing holds it
    }
    bool WindowStep(const Step& step, WindowResult& result) override {
        return PlayWindowStep(step, result);
    }

private:
    FixtureFn fixture_;
    SettingFn setting_;
    DumpFn dump_;
    DumpFn records_;
    FreeFn free_;
    FreeFn closeViews_; // null: a pluginhost.dll without views
    CloseViewFn closeView_ = nullptr;

public:
    void SetCloseView(CloseViewFn closeView) { closeView_ = closeView; }
};

template <class F> F Export(HMODULE module, const char* name, std::string& error) {
    auto f = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    if (!f && error.empty())
        error = std::string("pluginhost.dll has no export ") + name;
    return f;
}

} // namespace

HMODULE LoadPluginHost(std::string& error) {
    wchar_t path[MAX_PATH];
    DWORD size = sizeof path;
    HMODULE module = nullptr;
    if (RegGetValueW(HKEY_CLASSES_ROOT, kMenuServiceServer, nullptr, RRF_RT_REG_SZ, nullptr, path,
                     &size) == ERROR_SUCCESS)
        module = LoadLibraryW(path);
    if (!module)
        module = LoadLibraryW(L"pluginhost.dll");
    if (!module)
        error = "pluginhost.dll not found";
    return module;
}

std::unique_ptr<HostSide> PluginHostSide(HMODULE module, std::string& error) {
    error.clear();
    auto fixture = Export<FixtureFn>(module, "KFHostFixture", error);
    auto setting = Export<SettingFn>(module, "KFHostSetting", error);
    auto dump = Export<DumpFn>(module, "KFHostDumpMenus", error);
    auto records = Export<DumpFn>(module, "KFHostDumpMenuRecords", error);
    auto free = Export<FreeFn>(module, "KFHostFreeMenus", error);
    if (!error.empty())
        return nullptr;
    // Optional: an older pluginhost.dll opens no views to close.
    auto closeViews = reinterpret_cast<FreeFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "KFHostCloseViews")));
    auto side = std::make_unique<DllHostSide>(fixture, setting, dump, records, free, closeViews);
    side->SetCloseView(reinterpret_cast<CloseViewFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "KFHostCloseView"))));
    return side;
}

} // namespace kf::kfhost
