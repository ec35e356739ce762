// Loading the extension through its exports and checking an object without a JVM.
#include "extensionlibrary.h"

#include <gtest/gtest.h>

#include "fakeruntime.h"

namespace kf::uddi::test {

// On a failed open, returns an all-null Exports after a non-fatal failure; otherwise the three
// symbols looked up by name, any of which may be null with a failure recorded, so callers check
// the pointers before calling.
Exports Load(const std::string& path) {
    void* lib = OpenLibrary(path);
    EXPECT_NE(lib, nullptr) << path;
    if (lib == nullptr)
        return {};
    Exports e;
    e.version = reinterpret_cast<rt::GetVersionFn>(Symbol(lib, "KFX_GetVersion"));
    e.description = reinterpret_cast<rt::GetDescriptionFn>(Symbol(lib, "KFX_GetDescription"));
    e.create =
        reinterpret_cast<rt::CreateNonVisualObjectFn>(Symbol(lib, "KFX_CreateNonVisualObject"));
    EXPECT_TRUE(e.version && e.description && e.create);
    return e;
}

// Calls methods 0 to 4 with well-formed arguments on a fresh FakeRuntime: each must return 0,
// write -1 as its result, leave method 2's count argument unwritten and write nothing to the
// runtime. Six arguments to method 4 and any call of method 5 must give -9.
void ExpectAllFunctionsFail(rt::NativeObject* o) {
    FakeRuntime runtime;
    auto strings = [&](int arrays) {
        std::vector<FakeValue> args{FakeValue::String(runtime.String(u"acme")), FakeValue::Int(4)};
        for (int i = 0; i < arrays; ++i)
            args.push_back(FakeValue::Array(runtime.Array()));
        return FakeFrame(std::move(args));
    };
    FakeFrame frames[] = {FakeFrame({FakeValue::String(runtime.String(u"http://127.0.0.1:1/"))}),
                          FakeFrame({FakeValue::Boolean(true), FakeValue::Boolean(false),
                                     FakeValue::Int(1), FakeValue::Int(3)}),
                          strings(3), strings(4), strings(5)};
    for (rt::MethodId id = 0; id < 5; ++id) {
        EXPECT_EQ(o->InvokeMethod(&runtime, 1, id, &frames[id]), 0);
        EXPECT_EQ(frames[id].result.written, std::optional<std::int16_t>(-1)) << id;
    }
    EXPECT_FALSE(frames[2].arg(1).written.has_value());
    EXPECT_TRUE(runtime.writes.empty());
    FakeFrame sixArguments = strings(4);
    EXPECT_EQ(o->InvokeMethod(&runtime, 1, 4, &sixArguments), -9);
    EXPECT_FALSE(sixArguments.result.written.has_value());
    FakeFrame url({FakeValue::String(runtime.String(u"x"))});
    EXPECT_EQ(o->InvokeMethod(&runtime, 1, 5, &url), -9);
}

} // namespace kf::uddi::test
