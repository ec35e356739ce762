// Wine lane: draftora.dll through ole32 and oleaut32. The fixture and journal files are
// named by the tool's variables before the DLL loads.
#include <windows.h>

#include <psapi.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "kf/automation/dispatch.h"
#include "kf/automation/toolcontract.h"
#include "kf/wintest/process.h"
#include "toolharness.h"

namespace kf::automation::testing {
namespace {

using kf::wintest::Beside;
using kf::wintest::RunProcess;

// Implements the harness for Windows: the fixture and journal are plain files beside the test
// binary, and the plug-out is made through the COM runtime after the DLL has been registered.
class ComHarness final : public ToolHarness {
public:
    // Both files are truncated before their paths go into the environment, so each run starts with
    // an empty fixture and journal. The regsvr32 child inherits those variables, and so does the
    // DLL once it loads in-process. A nonzero exit throws, so the harness is never constructed.
    ComHarness() {
        fixture_ = Beside(L"tooldrive.fixture");
        journal_ = Beside(L"tooldrive.journal");
        std::ofstream(fixture_.c_str(), std::ios::trunc);
        std::ofstream(journal_.c_str(), std::ios::trunc);
        SetEnvironmentVariableW(L"KF_DRAFTORA_FIXTURE", fixture_.c_str());
        SetEnvironmentVariableW(L"KF_DRAFTORA_JOURNAL", journal_.c_str());
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        const int rc = RunProcess(L"regsvr32.exe /s \"" + Beside(L"draftora.dll") + L"\"");
        if (rc != 0)
            throw std::runtime_error("regsvr32 draftora.dll failed: " + std::to_string(rc));
    }
    // The class-id text is widened one character at a time. A failure to parse it or to create the
    // object gives null rather than throwing.
    ObjectRef Plugout() override {
        IDispatch* d = nullptr;
        CLSID plugout{};
        std::wstring clsid(kPlugoutClsid.begin(), kPlugoutClsid.end());
        HRESULT hr = CLSIDFromString(clsid.c_str(), &plugout);
        if (SUCCEEDED(hr))
            hr = CoCreateInstance(plugout, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                  reinterpret_cast<void**>(&d));
        if (FAILED(hr))
            return nullptr;
        // FromDispatch takes its own reference, so the one CoCreateInstance returned is released
        // here.
        ObjectRef o = FromDispatch(d);
        d->Release();
        return o;
    }
    void SetFixture(const std::string& text) override {
        // Binary mode writes the text byte for byte, with no line-end translation.
        std::ofstream(fixture_.c_str(), std::ios::binary | std::ios::trunc) << text;
    }
    std::vector<std::string> Journal() override {
        // The file is read in binary, so any carriage return before a line feed stays at the end
        // of its line. A missing file gives an empty list.
        std::ifstream in(journal_.c_str(), std::ios::binary);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        return lines;
    }
    void ClearJournal() override { std::ofstream(journal_.c_str(), std::ios::trunc); }
    Usage Measure() override {
        Usage u;
        // Objects counts the dispatch interfaces this module made that are still alive. Bytes is
        // the process's private commit. Neither call's result is checked, so a failed call leaves
        // its field at zero.
        u.objects = LiveDispatchServers();
        DWORD handles = 0;
        GetProcessHandleCount(GetCurrentProcess(), &handles);
        u.handles = static_cast<long>(handles);
        PROCESS_MEMORY_COUNTERS_EX pmc{};
        pmc.cb = sizeof pmc;
        GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc),
                             sizeof pmc);
        u.bytes = static_cast<long long>(pmc.PrivateUsage);
        return u;
    }
    // 10,000 rounds that each leaked one BSTR or VARIANT would pass 600 KB.
    long long ByteSlack() override { return 256 * 1024; }

private:
    std::wstring fixture_, journal_;
};

} // namespace

ToolHarness& Harness() {
    // There is one harness per process, built on the first call. If the constructor throws, the
    // exception reaches that caller, and a later call tries the construction again.
    static ComHarness harness;
    return harness;
}

} // namespace kf::automation::testing
