// The extension and the host library under Wine, where there is no Java runtime.
#include <windows.h>

#include <gtest/gtest.h>

#include "extensionlibrary.h"
#include "fakeruntime.h"
#include "kf/jvmhost/javavm.h"

namespace kf::uddi::test {
namespace {

TEST(ExtensionLibrary, WithoutAJavaRuntimeTheHostFailsAndEveryFunctionFails) {
    // A null value deletes JAVA_HOME for this process, so the host runs without whatever that
    // variable named outside the test.
    SetEnvironmentVariableA("JAVA_HOME", nullptr);
    auto* host = OpenLibrary("jvmhost.dll");
    ASSERT_NE(host, nullptr);
    auto create = reinterpret_cast<jvmhost::CreateJavaVMFn>(Symbol(host, "KF_CreateJavaVM"));
    ASSERT_NE(create, nullptr);
    // vm starts as a non-null pointer, so the check after the call shows that the failed create
    // wrote null into it rather than leaving it as it was.
    jvmhost::JavaVMInterface* vm = reinterpret_cast<jvmhost::JavaVMInterface*>(host);
    EXPECT_LT(create(&vm, 0), 0);
    EXPECT_EQ(vm, nullptr);

    const Exports e = Load(kExtension);
    ASSERT_TRUE(e.create);
    FakeRuntime runtime;
    rt::NativeObject* o = nullptr;
    // The class name is in capitals here and in lower case in the other test; both are expected to
    // create the object.
    EXPECT_EQ(e.create(&runtime, 1, u"UDDIPROXY", &o), 0);
    ASSERT_NE(o, nullptr);
    ExpectAllFunctionsFail(o);
    o->DestroyObject();
}

} // namespace
} // namespace kf::uddi::test
