// Loading the test extension and calling into it as a script would.
#include <gtest/gtest.h>

#include "kf/kfruntime/module.h"
#include "support.h"

namespace kf::rt {
namespace {

// Loads the test extension into a fresh Runtime and finds its live-object counter. It records a
// baseline so each test checks only the objects it creates, then loads the n_echoproxy export
// source and looks up testcounter.
class Extension : public testing::Test {
protected:
    void SetUp() override {
        library = &LoadExtension(rt, test::ExtensionPath());
        // The counter is a plain exported function of the test library, cast to its known
        // signature.
        liveObjects =
            reinterpret_cast<int (*)()>(ModuleSymbol(library->module(), "KFXTest_LiveObjects"));
        ASSERT_NE(liveObjects, nullptr);
        baseObjects = liveObjects();
        LoadExportSources(rt, {test::DataPath("n_echoproxy.srx")});
        counterClass = rt.FindClass(u"testcounter");
        ASSERT_NE(counterClass, nullptr);
    }
    // Looks up a method by name only, with the same extra arguments the other tests pass.
    MethodId Method(const ClassDef& c, const char16_t* name) {
        return rt.GetMethodId(c.handle, name, 0, u"", false);
    }

    Runtime rt;
    ExtensionLibrary* library = nullptr;
    int (*liveObjects)() = nullptr;
    int baseObjects = 0;
    const ClassDef* counterClass = nullptr;
};

TEST_F(Extension, ExportsAndDescriptionBecomeNativeClasses) {
    EXPECT_EQ(library->version(), 0x10A00u);
    EXPECT_EQ(counterClass->origin, ClassOrigin::Native);
    EXPECT_EQ(counterClass->kind, GroupKind::Exception);
    const ClassDef* error = rt.FindClass(u"testerror");
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->IsA(u"runtimeerror"));
    // Method ids follow the class's declaration order.
    EXPECT_EQ(Method(*counterClass, u"total"), 1u);
    EXPECT_EQ(Method(*counterClass, u"copydec"), 9u);
    // A second load finds its classes already defined and leaves the first in place.
    EXPECT_THROW(LoadExtension(rt, test::ExtensionPath()), Error);
    EXPECT_EQ(rt.FindClass(u"testcounter"), counterClass);
}

TEST_F(Extension, MissingLibraryOrExportFailsWithItsName) {
    try {
        LoadExtension(rt, "no-such-extension.so");
        FAIL();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("no-such-extension.so"), std::string::npos);
    }
}

// Both native objects created inside the block must be gone once it closes, and the handle count
// must be back to where it started.
TEST_F(Extension, FramesReachNativeObjectsAndNativeObjectsAreDestroyed) {
    const std::size_t handles = rt.LiveHandleCount();
    {
        ObjectRef counter = rt.NewObject(*counterClass, false);
        ASSERT_TRUE(counter);
        EXPECT_EQ(liveObjects(), baseObjects + 1);
        // The scope closes with the block; the counts checked after the block show that the script
        // object and its handle were released.
        Runtime::Scope scope(rt);
        ObjectHandle h = rt.CreateScriptObject(counterClass->handle);
        CallFrame* frame = nullptr;
        ASSERT_EQ(rt.PrepareCallFrame(counterClass->handle, Method(*counterClass, u"add"), &frame),
                  Status::Ok);
        // add takes one argument; reading past the last slot gives nullptr instead of failing.
        ASSERT_EQ(frame->GetArguments()->GetCount(), 1);
        EXPECT_EQ(frame->GetArguments()->GetAt(1), nullptr);
        // Argument slots are numbered from 0.
        frame->GetArguments()->GetAt(0)->SetLong(5);
        EXPECT_EQ(rt.CallObjectFunction(h, Method(*counterClass, u"add"), frame), Status::Ok);
        // The same frame is reused, so 5 is added twice and the result reads 10, which shows the
        // counter keeps its total between calls.
        EXPECT_EQ(rt.CallObjectFunction(h, Method(*counterClass, u"add"), frame), Status::Ok);
        EXPECT_EQ(frame->GetReturnValue()->GetLong(), 10);
        // An unknown method id is refused with BadHandle.
        EXPECT_EQ(rt.CallObjectFunction(h, 0x7777, frame), Status::BadHandle);
        rt.ReleaseCallFrame(frame);
        // Two native objects exist here: the one from NewObject and the one behind the script
        // handle.
        EXPECT_EQ(liveObjects(), baseObjects + 2);
    }
    EXPECT_EQ(liveObjects(), baseObjects);
    EXPECT_EQ(rt.LiveHandleCount(), handles);
}

// fail raises testerror in the extension. Invoke still returns Ok, and the exception waits to be
// taken; its first field holds the text, and its detail method is answered natively.
TEST_F(Extension, RaisedExceptionsCarryTextAndNativeDetail) {
    ObjectRef counter = rt.NewObject(*counterClass, false);
    Frame frame(rt);
    frame.AddValue(TypeSpec::Scalar(ValueType::String),
                   Value::Of(ValueType::String, std::u16string(u"bad thing")), false);
    frame.SetResultType(TypeSpec::Scalar(ValueType::Long));
    const std::size_t handles = rt.LiveHandleCount();
    ASSERT_EQ(rt.Invoke(counter, Method(*counterClass, u"fail"), frame), Status::Ok);
    EXPECT_EQ(rt.LiveHandleCount(), handles); // the extension released its frame
    ObjectRef thrown = rt.TakePendingException();
    ASSERT_TRUE(thrown);
    EXPECT_EQ(Narrow(thrown->cls->name), "testerror");
    EXPECT_EQ(FormatValue(thrown->fields[0]), "bad thing");
    Frame detail(rt);
    detail.SetResultType(TypeSpec::Scalar(ValueType::String));
    rt.Invoke(thrown, Method(*thrown->cls, u"detail"), detail);
    EXPECT_EQ(FormatValue(detail.Result()), "detail of the failure");
}

// bind fills a reference parameter with a new proxy and attaches a native handler, matching the
// class name regardless of case. greet then reaches the handler, and its result echoes the
// function's alias text.
TEST_F(Extension, ProxyCallsReachTheHandlerWithTheAliasText) {
    const ClassDef* proxyClass = rt.FindClass(u"n_echoproxy");
    {
        ObjectRef counter = rt.NewObject(*counterClass, false);
        Value proxy = Value::Null(ValueType::Object);
        Frame bind(rt);
        bind.AddReference(&proxy, TypeSpec::Class(u"n_echoproxy"), nullptr);
        bind.AddValue(TypeSpec::Scalar(ValueType::String),
                      Value::Of(ValueType::String, std::u16string(u"N_ECHOPROXY")), false);
        bind.SetResultType(TypeSpec::Scalar(ValueType::Long));
        rt.Invoke(counter, Method(*counterClass, u"bind"), bind);
        EXPECT_EQ(FormatValue(bind.Result()), "0");
        ASSERT_FALSE(proxy.null);
        ObjectRef p = std::get<ObjectRef>(proxy.data);
        EXPECT_EQ(liveObjects(), baseObjects + 2); // the counter and the handler

        Frame greet(rt);
        greet.AddValue(TypeSpec::Scalar(ValueType::String),
                       Value::Of(ValueType::String, std::u16string(u"x")), false);
        greet.SetResultType(TypeSpec::Scalar(ValueType::String));
        rt.Invoke(p, Method(*proxyClass, u"greet"), greet);
        EXPECT_EQ(
            FormatValue(greet.Result()),
            "greet([in] xsd:string name)return xsd:string greetResult@urn:echo@urn:echo#greet");
        EXPECT_FALSE(rt.TakePendingException());
        // The proxy's own calls field counts the calls the handler has served.
        EXPECT_EQ(FormatValue(p->fields[rt.GetFieldId(proxyClass->handle, u"calls")]), "1");
    }
    EXPECT_EQ(liveObjects(), baseObjects); // the proxy's end destroyed its handler

    // Without a handler, and for a function without alias, the script gets a runtimeerror.
    ObjectRef unbound = rt.NewObject(*proxyClass, true);
    Frame plain(rt);
    plain.SetResultType(TypeSpec::Scalar(ValueType::String));
    rt.Invoke(unbound, Method(*proxyClass, u"plain"), plain);
    ObjectRef e = rt.TakePendingException();
    ASSERT_TRUE(e);
    EXPECT_NE(FormatValue(e->fields[0]).find("no call handler"), std::string::npos);
    rt.Invoke(unbound, Method(*proxyClass, u"nothing"), plain);
    e = rt.TakePendingException();
    ASSERT_TRUE(e);
    EXPECT_NE(FormatValue(e->fields[0]).find("has no implementation"), std::string::npos);
}

// Attaching a handler to an object that is not a proxy must fail, and the runtime must destroy the
// handler itself.
TEST_F(Extension, HandlersGoToProxyObjectsOnly) {
    Runtime::Scope scope(rt);
    ObjectHandle plain = rt.CreateScriptObject(rt.FindClass(u"n_echoproxy")->handle);
    ObjectRef counter = rt.NewObject(*counterClass, false);
    // Bind a proxy to learn how many live objects one handler adds, then refuse a handler
    // on a plain object: it is destroyed rather than leaked.
    Value proxy = Value::Null(ValueType::Object);
    Frame bind(rt);
    bind.AddReference(&proxy, TypeSpec::Class(u"kestrelobject"), nullptr);
    bind.AddValue(TypeSpec::Scalar(ValueType::String),
                  Value::Of(ValueType::String, std::u16string(u"n_echoproxy")), false);
    bind.SetResultType(TypeSpec::Scalar(ValueType::Long));
    rt.Invoke(counter, Method(*counterClass, u"bind"), bind);
    const int withOne = liveObjects();
    // Counts DestroyObject calls so the test can see the refused handler was destroyed exactly
    // once.
    class Counting final : public RemoteCallHandler {
    public:
        explicit Counting(int& destroyed) : destroyed_(destroyed) {}
        std::int32_t CallRemote(RuntimeContext*, ObjectHandle, const char16_t*,
                                CallFrame*) override {
            return 0;
        }
        ModuleHandle LibraryHandle() override { return nullptr; }
        void DestroyObject() override { ++destroyed_; }

    private:
        int& destroyed_;
    };
    int destroyed = 0;
    Counting handler(destroyed);
    EXPECT_EQ(rt.AttachCallHandler(plain, &handler), Status::Failed);
    EXPECT_EQ(destroyed, 1);
    // The live count matches the one-handler baseline, so the refusal created no extra native
    // object.
    EXPECT_EQ(liveObjects(), withOne);
}

} // namespace
} // namespace kf::rt
