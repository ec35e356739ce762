// The built extension library through its exports, as the runtime loads it, in every lane
// that can run it. Nothing here needs a JVM: on Linux the library runs from a folder without
// jvmhost; under Wine there is no Java runtime behind jvmhost.dll.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "extensionlibrary.h"
#include "fakeruntime.h"

namespace kf::uddi::test {
namespace {

namespace fs = std::filesystem;

TEST(ExtensionLibrary, ExportsVersionDescriptionAndRefusesOtherClasses) {
    const Exports e = Load(kExtension);
    ASSERT_TRUE(e.create);
    EXPECT_EQ(e.version(), 68096u);
    const std::u16string text = e.description();
    EXPECT_EQ(text.size(), 749u);
    EXPECT_EQ(text.substr(0, 37), u"class UDDIProxy from nonvisualobject\n");
    FakeRuntime runtime;
    for (const char16_t* name : {u"soapconnection", u"UDDIProxy2", u""}) {
        rt::NativeObject* out = reinterpret_cast<rt::NativeObject*>(&runtime);
        EXPECT_EQ(e.create(&runtime, 1, name, &out), -13);
        EXPECT_EQ(out, nullptr);
    }
}

TEST(ExtensionLibraryMissingHost, ObjectWithoutJvmHostFailsEveryFunction) {
    // A copy of the extension alone in a folder of its own, run from there.
    const fs::path dir =
        fs::temp_directory_path() / ("kf-uddi-nohost-" + std::to_string(CurrentProcessId()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path copy = dir / fs::path(kExtension).filename();
    fs::copy_file(fs::absolute(kExtension), copy);
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    const Exports e = Load(copy.string());
    ASSERT_TRUE(e.create);
    FakeRuntime runtime;
    rt::NativeObject* o = nullptr;
    EXPECT_EQ(e.create(&runtime, 1, u"uddiproxy", &o), 0);
    ASSERT_NE(o, nullptr);
    ExpectAllFunctionsFail(o);
    o->DestroyObject();
    fs::current_path(before);
    std::error_code ignored;
    fs::remove_all(dir, ignored); // Windows keeps the loaded copy locked
}

} // namespace
} // namespace kf::uddi::test
