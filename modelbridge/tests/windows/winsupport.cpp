#include "winsupport.h"

#include <gtest/gtest.h>
#include <objbase.h>

namespace kf::model::wintest {
namespace {

// COM for the test thread, the host framework's type library and the server
// registered once before the first test.
class ServerEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        ASSERT_EQ(RunProcess(L"\"" + Beside(L"regtlb.exe") + L"\" \"" +
                             Beside(L"KFGenericPlugin.tlb") + L"\""),
                  0);
        ASSERT_EQ(Regsvr32(false), 0);
    }
    void TearDown() override { CoUninitialize(); }
};

[[maybe_unused]] const auto* const g_environment =
    ::testing::AddGlobalTestEnvironment(new ServerEnvironment);

} // namespace

std::wstring ServerPath() {
    return Beside(L"modelbridge.dll");
}

int Regsvr32(bool unregister) {
    return RunProcess(std::wstring(L"regsvr32.exe /s ") + (unregister ? L"/u " : L"") + L"\"" +
                      ServerPath() + L"\"");
}

} // namespace kf::model::wintest
