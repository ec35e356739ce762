// The caller's rules over any object: empty for unknown names and absent objects, the
// callee's description or message 40602 for failures, values passed through unchanged.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "kf/automation/automation.h"
#include "kf/automation/names.h"

namespace kf::automation {
namespace {

// Knows "Slot" (any value), "Fail" (fails with the text of its argument) and "Args".
class Probe : public AutoObject {
public:
    // Matches ignoring case, like Invoke below, so HasMember and Invoke agree on the three names.
    bool HasMember(std::u16string_view m) override {
        return EqualsNoCase(m, u"Slot") || EqualsNoCase(m, u"Fail") || EqualsNoCase(m, u"Args");
    }
    InvokeResult Invoke(std::u16string_view m, InvokeKind kind,
                        std::span<const Value> args) override {
        // Each call is recorded before dispatch, unknown names included, so tests can check
        // member, kind and arguments as they arrived.
        calls.push_back({std::u16string(m), kind, {args.begin(), args.end()}});
        if (EqualsNoCase(m, u"Slot")) {
            // Get and Call return the slot as it is; only Put replaces it first, and args[0]
            // exists because Put always passes one argument.
            if (kind == InvokeKind::Put)
                slot = args[0];
            return InvokeResult::Ok(slot);
        }
        if (EqualsNoCase(m, u"Fail"))
            return InvokeResult::Fail(args.empty() ? u"" : args[0].AsString());
        if (EqualsNoCase(m, u"Args"))
            return InvokeResult::Ok(static_cast<std::int32_t>(args.size()));
        return InvokeResult::Unknown();
    }
    struct Seen {
        std::u16string member;
        InvokeKind kind;
        std::vector<Value> args;
    };
    std::vector<Seen> calls;
    Value slot;
};

TEST(Automation, EveryValueKindPassesThroughPutGetAndCall) {
    auto probe = std::make_shared<Probe>();
    auto other = std::make_shared<Probe>();
    // Value(other) compares by pointer under the defaulted ==, so the round trip must hand back
    // the same object, not a copy.
    const Value values[] = {Value(),
                            Value(true),
                            Value(false),
                            Value(std::int32_t(-7)),
                            Value(std::uint32_t(0xFFFFFFFF)),
                            Value(u"t\u00e9xt"),
                            Value(other)};
    for (const Value& v : values) {
        Put(probe, u"Slot", v);
        EXPECT_EQ(Get(probe, u"Slot"), v);
        EXPECT_EQ(Call(probe, u"Slot"), v);
        EXPECT_EQ(Get(probe, u"Slot").kind(), v.kind());
    }
}

TEST(Automation, UnknownNamesAndAbsentObjectsGiveEmpty) {
    auto probe = std::make_shared<Probe>();
    EXPECT_TRUE(Get(probe, u"Nothing").IsEmpty());
    EXPECT_TRUE(Call(probe, u"Nothing", {Value(1)}).IsEmpty());
    // Put discards the unknown result, so an unknown member must not throw.
    EXPECT_NO_THROW(Put(probe, u"Nothing", Value(1)));
    ObjectRef none;
    EXPECT_TRUE(Get(none, u"Slot").IsEmpty());
    EXPECT_NO_THROW(Put(none, u"Slot", Value(1)));
    // An object slot without an object is as absent as an empty value.
    EXPECT_TRUE(Value(ObjectRef()).IsEmpty());
    // It keeps Kind::Object, so kind() and IsEmpty() answer differently for this value.
    EXPECT_EQ(Value(ObjectRef()).kind(), Value::Kind::Object);
}

TEST(Automation, FailuresCarryTheDescriptionOr40602) {
    auto probe = std::make_shared<Probe>();
    try {
        Call(probe, u"Fail", {Value(u"Model is read-only")});
        FAIL();
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.Description(), u"Model is read-only");
        EXPECT_EQ(e.MessageId(), 0);
        EXPECT_EQ(e.Member(), u"Fail");
    }
    try {
        // No argument reaches Fail, so the description is empty and the fallback text and id
        // apply.
        Call(probe, u"Fail");
        FAIL();
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.Description(), u"Unexpected Error");
        EXPECT_EQ(e.MessageId(), 40602);
    }
}

TEST(Automation, ArgumentsArriveInOrderAndPutIsOneArgument) {
    auto probe = std::make_shared<Probe>();
    // Args answers its argument count, here 3, and the record shows the three arguments in the
    // order given.
    EXPECT_EQ(Call(probe, u"Args", {Value(1), Value(u"two"), Value(true)}).AsInt(), 3);
    ASSERT_EQ(probe->calls.back().args.size(), 3u);
    EXPECT_EQ(probe->calls.back().args[0], Value(1));
    EXPECT_EQ(probe->calls.back().args[1], Value(u"two"));
    EXPECT_EQ(probe->calls.back().args[2], Value(true));
    // SLOT in capitals still reaches Slot through the case-insensitive match.
    Put(probe, u"SLOT", Value(5));
    EXPECT_EQ(probe->calls.back().kind, InvokeKind::Put);
    EXPECT_EQ(probe->calls.back().args.size(), 1u);
}

TEST(Automation, LenientReaders) {
    EXPECT_EQ(Value(true).AsInt(), 1);
    EXPECT_EQ(Value(std::uint32_t(3)).AsInt(), 3);
    // -1 passes through AsInt and is cast to unsigned, giving all bits set.
    EXPECT_EQ(Value(std::int32_t(-1)).AsUInt(), 0xFFFFFFFFu);
    EXPECT_EQ(Value(std::int32_t(42)).AsString(), u"42");
    // Text is never parsed as a number, so any string reads as 0.
    EXPECT_EQ(Value(u"x").AsInt(), 0);
    EXPECT_FALSE(Value().AsBool());
    // The literal 1 builds an Int value, not an object, so AsObject gives null.
    EXPECT_EQ(Value(1).AsObject(), nullptr);
}

TEST(Names, CaseIsIgnoredSoTheSpellingPairsAreOneMember) {
    EXPECT_TRUE(EqualsNoCase(u"Filename", u"FileName"));
    EXPECT_TRUE(EqualsNoCase(u"Stereotype", u"StereoType"));
    EXPECT_TRUE(EqualsNoCase(u"C:\\\u00c9t\u00e9.OOM", u"c:\\\u00e9T\u00c9.oom"));
    EXPECT_FALSE(EqualsNoCase(u"Name", u"Names"));
    // FoldCase leaves 0xD7 out of the Latin-1 capitals; adding 32 to it would give 0xF7 and make
    // these two equal.
    EXPECT_FALSE(EqualsNoCase(u"\u00d7", u"\u00f7")); // multiplication and division signs
}

} // namespace
} // namespace kf::automation
