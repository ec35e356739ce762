/*
 * Loads pluginhost.dll and presents its exported functions as a HostSide. LoadPluginHost takes the
 * module's path from a registry key and falls back to loading the DLL by name. PluginHostSide then
 * resolves the required exports, giving up with the first missing name, and takes the view-closing
 * exports only if they are present. The editor and document exports are looked up by name on each
 * call through the stored module handle. Each call turns its UTF-16 strings into wide strings and
 * reports failure as an exception, an empty result or a failure line, depending on the call.
 */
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
using OpenDocumentFn = HRESULT(__stdcall*)(const wchar_t*);
using SaveFn = HRESULT(__stdcall*)(const wchar_t*, HRESULT*);
using QueryStatusFn = HRESULT(__stdcall*)(const wchar_t*, const wchar_t*, LONG, const LONG*, LONG*,
                                          HRESULT*);
using ExecFn = HRESULT(__stdcall*)(const wchar_t*, const wchar_t*, LONG, HRESULT*);

// Copies each UTF-16 unit into a wchar_t one for one.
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
        // p points into w, so w must stay unchanged until fixture_ returns.
        std::vector<std::wstring> w;
        for (const auto& word : words)
            w.push_back(W(word));
        std::vector<const wchar_t*> p;
        for (const auto& word : w)
            p.push_back(word.c_str());
        // Only the HRESULT comes back, so a refusal is thrown with a fixed message.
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
    // The HRESULTs of the dump and free exports are not looked at.
    void DumpMenus(const std::u16string& menuId) override { dump_(W(menuId).c_str()); }
    void DumpMenuRecords(const std::u16string& menuId) override { records_(W(menuId).c_str()); }
    void FreeMenus() override { free_(); }
    void CloseViews() override {
        if (closeViews_)
            closeViews_();
    }
    // nullopt tells the caller that the DLL has no export for closing one view.
    std::optional<std::int32_t> CloseView(std::int32_t viewId) override {
        if (!closeView_)
            return std::nullopt;
        return closeView_(viewId);
    }
    // The plug-in's module as COM loaded it; S_OK once nothing of it is in use.
    std::optional<std::int32_t> CanUnloadNow() override {
        // GetModuleHandleW only finds a module that is already loaded and never loads it; FreeFn
        // fits because DllCanUnloadNow also takes nothing and returns an HRESULT.
        HMODULE plugin = GetModuleHandleW(L"modelbridge.dll");
        auto canUnload = plugin ? reinterpret_cast<FreeFn>(reinterpret_cast<void*>(
                                      GetProcAddress(plugin, "DllCanUnloadNow")))
                                : nullptr;
        return canUnload ? canUnload() : S_OK; // not loaded: nothing holds it
    }
    bool WindowStep(const Step& step, WindowResult& result) override {
        return PlayWindowStep(step, result);
    }
    // Returns false when the export is missing, so the caller can tell that from a call that was
    // made.
    bool OpenDocument(const std::u16string& file) override {
        auto open = Find<OpenDocumentFn>("KFHostOpenDocument");
        if (open)
            open(W(file).c_str());
        return open != nullptr;
    }
    // args[0] names the file, and for exec and query args[1] names the command group and the rest
    // are command numbers. false means only a missing export; a call that returns anything but
    // S_OK is reported as no editor being open.
    bool EditorStep(const Step& step, WindowResult& result) override {
        const auto& a = step.args;
        const std::wstring file = W(a[0]);
        HRESULT hr = S_OK;
        HRESULT found = S_FALSE;
        std::string line;
        if (step.verb == "save") {
            auto save = Find<SaveFn>("KFHostEditorSave");
            if (!save)
                return false;
            found = save(file.c_str(), &hr);
            line = "Save " + pluginhost::QuoteText(a[0]) + " -> " + Hr(hr);
        } else {
            const std::wstring group = W(GroupMenuId(a[1]));
            line = (step.verb == "exec" ? "Exec " : "QueryStatus ") + pluginhost::QuoteText(a[0]) +
                   " " + pluginhost::Utf8(a[1]);
            std::vector<LONG> commands;
            for (std::size_t i = 2; i < a.size(); ++i) {
                commands.push_back(std::stol(pluginhost::Utf8(a[i])));
                line += " " + pluginhost::Utf8(a[i]);
            }
            if (step.verb == "exec") {
                auto exec = Find<ExecFn>("KFHostEditorExec");
                if (!exec)
                    return false;
                // Exec passes only the first command number; any further numbers appear only in
                // the transcript line.
                found = exec(file.c_str(), group.c_str(), commands[0], &hr);
                line += " -> " + Hr(hr);
            } else {
                auto query = Find<QueryStatusFn>("KFHostEditorQueryStatus");
                if (!query)
                    return false;
                // One state per command, filled in by the export: "QueryStatus f grp 5 6" prints
                // two states.
                std::vector<LONG> states(commands.size(), 0);
                found = query(file.c_str(), group.c_str(), static_cast<LONG>(commands.size()),
                              commands.data(), states.data(), &hr);
                line += " -> " + Hr(hr) + " states=";
                for (std::size_t i = 0; i < states.size(); ++i)
                    line += (i ? "," : "") + std::to_string(states[i]);
            }
        }
        if (found != S_OK) {
            result.failure = "no editor of " + pluginhost::QuoteText(a[0]) + " is open";
            return true;
        }
        result.lines.emplace_back("host", line);
        return true;
    }
    void SetModule(HMODULE module) { module_ = module; }

private:
    // Returns null when no module was set or the export is absent.
    template <class F> F Find(const char* name) const {
        return module_ ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module_, name)))
                       : nullptr;
    }

    HMODULE module_ = nullptr;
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

// error keeps only the first missing export, because later misses leave a filled-in message alone.
template <class F> F Export(HMODULE module, const char* name, std::string& error) {
    auto f = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    if (!f && error.empty())
        error = std::string("pluginhost.dll has no export ") + name;
    return f;
}

} // namespace

HMODULE LoadPluginHost(std::string& error) {
    wchar_t path[MAX_PATH];
    // RegGetValueW counts the buffer in bytes, so this is MAX_PATH wide characters.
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
    // Any missing required export makes the whole side unusable.
    if (!error.empty())
        return nullptr;
    // Optional: an older pluginhost.dll opens no views to close.
    auto closeViews = reinterpret_cast<FreeFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "KFHostCloseViews")));
    auto side = std::make_unique<DllHostSide>(fixture, setting, dump, records, free, closeViews);
    // The module is kept so that Find can resolve the editor and document exports at each call.
    side->SetModule(module);
    side->SetCloseView(reinterpret_cast<CloseViewFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "KFHostCloseView"))));
    return side;
}

} // namespace kf::kfhost
