// The runtime's operations as an extension calls them, one family per test.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "support.h"

namespace kf::rt {
namespace {

// Each test gets a fresh runtime with the point structure and echo proxy sources loaded, and the
// point class looked up once in SetUp.
class RuntimeOps : public testing::Test {
protected:
    void SetUp() override {
        LoadExportSources(rt, {test::DataPath("s_point.srs"), test::DataPath("n_echoproxy.srx")});
        // A class is looked up inside its group, so the group is found first; the ASSERT stops the
        // test before its body runs without the class.
        point = rt.LookupClass(rt.LookupGroup(u"s_point", GroupKind::Structure), u"s_point");
        ASSERT_NE(point, kNoHandle);
    }
    Runtime rt;
    ClassHandle point = kNoHandle;
    // Declared after rt, so it is built after the runtime and destroyed before it; handles a test
    // makes outside its own scopes are held by this one.
    Runtime::Scope scope{rt};
};

TEST_F(RuntimeOps, StringsBlobsAndBadHandles) {
    // The empty text, plain ASCII and characters beyond ASCII, the last needing a surrogate pair
    // in UTF-16, must all come back unchanged.
    for (std::u16string text :
         {std::u16string(), std::u16string(u"plain"), std::u16string(u"\u00e9\u4e2d\U0001F600")}) {
        StringHandle s = rt.NewString(text.c_str());
        ASSERT_NE(s, kNoHandle);
        EXPECT_EQ(std::u16string(rt.GetStringText(s)), text);
    }
    // A null pointer is refused rather than read as an empty text, and an unknown handle number
    // gives a null text.
    EXPECT_EQ(rt.NewString(nullptr), kNoHandle);
    EXPECT_EQ(rt.GetStringText(12345), nullptr);

    const unsigned char bytes[] = {0, 1, 0xFF, 0};
    // The bytes include zeros, so the length comes from the count passed in, not from a
    // terminator.
    BlobHandle b = rt.NewBlob(bytes, sizeof bytes);
    ASSERT_EQ(rt.GetBlobLength(b), 4u);
    EXPECT_EQ(std::memcmp(rt.GetBlobBytes(b), bytes, 4), 0);
    // An empty blob may come from a null pointer with zero length and still hands out a non-null
    // pointer; a null pointer with a nonzero length is refused below.
    BlobHandle empty = rt.NewBlob(nullptr, 0);
    EXPECT_EQ(rt.GetBlobLength(empty), 0u);
    EXPECT_NE(rt.GetBlobBytes(empty), nullptr);
    EXPECT_EQ(rt.NewBlob(nullptr, 3), kNoHandle);
    // A handle of another kind is no blob.
    EXPECT_EQ(rt.GetBlobBytes(rt.NewString(u"x")), nullptr);
}

// Texts are held by their scope: many of them, a long one, and items of an array written over
// meanwhile keep what they showed until the scope closes, while an outer scope's stay.
TEST_F(RuntimeOps, StringHandlesKeepTheirTextsUntilTheirScopeCloses) {
    const StringHandle outer = rt.NewString(u"outer");
    const ArrayHandle names = rt.NewUnboundedArray(ValueType::String);
    // Taken after outer and names exist, so base counts them and both must outlive the inner
    // scopes.
    const std::size_t base = rt.LiveHandleCount();
    for (int round = 0; round < 2; ++round) {
        Runtime::Scope inner(rt);
        std::vector<std::pair<StringHandle, std::u16string>> made;
        const std::u16string longText(300'000, u'x');
        made.emplace_back(rt.NewString(longText.c_str()), longText);
        // Each pass adds three handles: the item as read, an empty text, and nothing for the
        // writes; with the long text that is 1 + 3 × 5000 = 15001 handles per round.
        for (std::int32_t i = 1; i <= 5'000; ++i) {
            const std::u16string text = u"name " + Widen(std::to_string(i));
            ASSERT_EQ(rt.SetStringArrayItemText(names, &i, text.c_str()), Status::Ok);
            bool isNull = true;
            // This handle must keep showing the text it read after the item is written over just
            // below.
            made.emplace_back(rt.GetStringArrayItem(names, &i, isNull), text);
            ASSERT_EQ(rt.SetStringArrayItemText(names, &i, u"written over"), Status::Ok);
            made.emplace_back(rt.NewString(u""), u"");
        }
        for (const auto& [handle, text] : made)
            ASSERT_EQ(std::u16string(rt.GetStringText(handle)), text);
        EXPECT_EQ(rt.LiveHandleCount(), base + made.size());
    }
    // Closing the inner scope drops all 15001, though names still holds 5000 items, which the
    // count does not include.
    EXPECT_EQ(rt.LiveHandleCount(), base);
    EXPECT_EQ(std::u16string(rt.GetStringText(outer)), u"outer");
}

TEST_F(RuntimeOps, DatesAndTimesAreValidatedAndSplitBack) {
    // A 29th of February is valid only in leap years: a year divisible by 4 yes, by 100 no, by 400
    // yes again. A three-digit year passes; year 0, month 13 and day 31 of a 30-day month fail.
    struct Case {
        std::int32_t y, m, d;
        bool ok;
    } dates[] = {{2024, 2, 29, true},  {2023, 2, 29, false}, {1900, 2, 29, false},
                 {2000, 2, 29, true},  {999, 12, 31, true},  {0, 1, 1, false},
                 {2024, 13, 1, false}, {2024, 4, 31, false}};
    for (const auto& c : dates) {
        DateHandle h = rt.NewDate();
        EXPECT_EQ(rt.SetDateValue(h, c.y, c.m, c.d) == Status::Ok, c.ok)
            << c.y << "-" << c.m << "-" << c.d;
        std::int32_t y = 0, m = 0, d = 0;
        // Splitting still succeeds after a refused set, since the handle stays valid.
        ASSERT_EQ(rt.SplitDate(h, y, m, d), Status::Ok);
        // A refused value leaves the date as it was (the initial 1900-01-01).
        const Date want = c.ok ? Date{c.y, c.m, c.d} : Date{};
        EXPECT_EQ((Date{y, m, d}), want);
    }
    TimeHandle t = rt.NewTime();
    // Seconds may carry a fraction up to but not including 60, and hours stop below 24.
    EXPECT_EQ(rt.SetTimeValue(t, 23, 59, 59.999), Status::Ok);
    EXPECT_EQ(rt.SetTimeValue(t, 24, 0, 0), Status::Failed);
    EXPECT_EQ(rt.SetTimeValue(t, 0, 0, 60), Status::Failed);
    std::int32_t h = 0, mi = 0;
    double s = 0;
    rt.SplitTime(t, h, mi, s);
    EXPECT_EQ((Time{h, mi, s}), (Time{23, 59, 59.999}));

    DateTimeHandle dt = rt.NewDateTime();
    EXPECT_EQ(rt.SetDateTimeValue(dt, 2024, 2, 30, 1, 2, 3), Status::Failed);
    EXPECT_EQ(rt.SetDateTimeValue(dt, 2024, 2, 29, 1, 2, 3.5), Status::Ok);
    std::int32_t y = 0, mo = 0, d = 0;
    rt.SplitDateTime(dt, y, mo, d, h, mi, s);
    EXPECT_EQ((DateTime{{y, mo, d}, {h, mi, s}}), (DateTime{{2024, 2, 29}, {1, 2, 3.5}}));
    // Handles are checked by kind: a date time handle is not taken where a date is expected.
    EXPECT_EQ(rt.SplitDate(dt, y, mo, d), Status::BadHandle);
}

TEST_F(RuntimeOps, DecimalTextsRoundTripAndAreReleased) {
    const std::size_t before = rt.LiveHandleCount();
    DecimalHandle d = rt.NewDecimal();
    // The text handed out is itself a live handle until ReleaseDecimalText takes it back.
    const char16_t* zero = rt.GetDecimalText(d);
    EXPECT_EQ(std::u16string(zero), u"0");
    rt.ReleaseDecimalText(zero);
    // Twenty integer digits, more than a 64-bit integer holds, plus nine fraction digits must
    // round-trip exactly, sign included.
    ASSERT_EQ(rt.SetDecimalText(d, u"-98765432109876543210.123456789"), Status::Ok);
    const char16_t* text = rt.GetDecimalText(d);
    EXPECT_EQ(std::u16string(text), u"-98765432109876543210.123456789");
    EXPECT_EQ(rt.LiveHandleCount(), before + 2); // the decimal and its text
    rt.ReleaseDecimalText(text);
    EXPECT_EQ(rt.LiveHandleCount(), before + 1);
    // A comma is no decimal separator here; a null text is reported as NullValue, not as a plain
    // failure.
    EXPECT_EQ(rt.SetDecimalText(d, u"1,5"), Status::Failed);
    EXPECT_EQ(rt.SetDecimalText(d, nullptr), Status::NullValue);
}

TEST_F(RuntimeOps, BoundedArraysCheckEveryDimension) {
    // Both bounds are inclusive: -1 to 1 gives 3 items and 1 to 2 gives 2, so 3 × 2 = 6.
    const ArrayBound bounds[] = {{-1, 1}, {1, 2}};
    ArrayHandle a = rt.NewBoundedArray(ValueType::Long, 2, bounds);
    ASSERT_NE(a, kNoHandle);
    EXPECT_EQ(rt.GetArrayLength(a), 6u);
    // Each index is checked against its own dimension: -2 and 2 fall outside -1 to 1, and 0 and 3
    // outside 1 to 2.
    struct Case {
        std::int32_t i, j;
        Status status;
    } cases[] = {{-1, 1, Status::Ok},         {1, 2, Status::Ok},
                 {0, 2, Status::Ok},          {-2, 1, Status::OutOfBounds},
                 {2, 1, Status::OutOfBounds}, {0, 0, Status::OutOfBounds},
                 {0, 3, Status::OutOfBounds}};
    for (const auto& c : cases) {
        std::int32_t index[] = {c.i, c.j};
        // Each item gets i × 10 + j, so (1, 2) stores 12, read back below.
        EXPECT_EQ(rt.SetLongArrayItem(a, index, c.i * 10 + c.j), c.status) << c.i << "," << c.j;
    }
    EXPECT_EQ(rt.GetArrayLength(a), 6u); // bounded arrays never grow
    std::int32_t last[] = {1, 2};
    bool isNull = true;
    EXPECT_EQ(rt.GetLongArrayItem(a, last, isNull), 12);
    EXPECT_FALSE(isNull);
    // Items start at the type's initial value, not null.
    std::int32_t untouched[] = {-1, 2};
    EXPECT_EQ(rt.GetLongArrayItem(a, untouched, isNull), 0);
    EXPECT_FALSE(isNull);

    ArrayInfo* info = rt.GetArrayInfo(a);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->kind, ArrayKind::Bounded);
    // Fixes the numeric value of Bounded as 0, not just its name.
    EXPECT_EQ(int(info->kind), 0);
    EXPECT_EQ(info->itemType, ValueType::Long);
    ASSERT_EQ(info->dimensions, 2u);
    EXPECT_EQ(info->bounds[0].lower, -1);
    EXPECT_EQ(info->bounds[1].upper, 2);
    rt.ReleaseArrayInfo(info);

    const ArrayBound reversed[] = {{3, 1}};
    // A lower bound above the upper is refused, as is a shape of 2^20 × 2^20 = 2^40 items.
    EXPECT_EQ(rt.NewBoundedArray(ValueType::Long, 1, reversed), kNoHandle);
    const ArrayBound huge[] = {{1, 1 << 20}, {1, 1 << 20}};
    EXPECT_EQ(rt.NewBoundedArray(ValueType::Long, 2, huge), kNoHandle);
}

TEST_F(RuntimeOps, UnboundedArraysGrowOnWriteOnly) {
    ArrayHandle a = rt.NewUnboundedArray(ValueType::String);
    EXPECT_EQ(rt.GetArrayLength(a), 0u);
    std::int32_t five = 5, two = 2, zero = 0;
    bool isNull = false;
    // Reading past the end of an unbounded array gives no handle and sets the null flag.
    EXPECT_EQ(rt.GetStringArrayItem(a, &five, isNull), kNoHandle);
    EXPECT_TRUE(isNull);
    EXPECT_EQ(rt.GetArrayLength(a), 0u); // reading does not grow
    EXPECT_EQ(rt.SetStringArrayItemText(a, &five, u"five"), Status::Ok);
    // Writing index 5 grows the array to 5 items; indices start at 1, so 0 is refused below.
    EXPECT_EQ(rt.GetArrayLength(a), 5u);
    // Items created by that growth, like index 2, hold the initial empty text, not null.
    EXPECT_EQ(std::u16string(rt.GetStringText(rt.GetStringArrayItem(a, &two, isNull))), u"");
    EXPECT_FALSE(isNull);
    EXPECT_EQ(rt.SetArrayItemNull(a, &two), Status::Ok);
    rt.GetStringArrayItem(a, &two, isNull);
    EXPECT_TRUE(isNull);
    EXPECT_EQ(rt.SetStringArrayItemText(a, &zero, u"x"), Status::OutOfBounds);
    // A value of another type is refused before the array grows.
    std::int32_t nine = 9;
    EXPECT_EQ(rt.SetLongArrayItem(a, &nine, 1), Status::TypeMismatch);
    EXPECT_EQ(rt.GetArrayLength(a), 5u);
    std::int32_t tooFar = std::int32_t(kMaxArrayItems) + 1;
    EXPECT_EQ(rt.SetStringArrayItemText(a, &tooFar, u"x"), Status::OutOfBounds);

    ArrayInfo* info = rt.GetArrayInfo(a);
    EXPECT_EQ(info->kind, ArrayKind::Unbounded);
    // An unbounded array's upper bound is its current length.
    EXPECT_EQ(info->bounds[0].upper, 5);
    rt.ReleaseArrayInfo(info);
}

// An array set into a variable from a handle is the variable's own, as a copy would be, also
// when nothing else held it and the variable took it whole: what is written through that handle
// or through a handle to the variable's array afterwards stays on its side.
TEST_F(RuntimeOps, AnArraySetFromAHandleIsTheVariablesOwn) {
    // Both variables are declared with this spec; long arrays go into them, and a string array is
    // refused at the end.
    const TypeSpec longs{ValueType::Long, {}, true, {}};
    const auto item = [&](ArrayHandle a, std::int32_t i) {
        bool isNull = false;
        return rt.GetLongArrayItem(a, &i, isNull);
    };
    // Reads the array held in the Value directly, past any handle; items sit from position 0 while
    // handles index from 1.
    const auto first = [](const Value& v) {
        return std::get<std::int32_t>(std::get<ArrayRef>(v.data)->items[0].data);
    };
    const std::int32_t one = 1;
    Value a, b;
    // a and b are added by reference, so the script values at positions 0 and 1 write into a and b
    // themselves.
    Frame frame(rt);
    frame.AddReference(&a, longs, nullptr);
    frame.AddReference(&b, longs, nullptr);
    ScriptValue* va = frame.GetArguments()->GetAt(0);
    ScriptValue* vb = frame.GetArguments()->GetAt(1);

    const ArrayHandle made = rt.NewUnboundedArray(ValueType::Long);
    ASSERT_EQ(rt.SetLongArrayItem(made, &one, 1), Status::Ok);
    ASSERT_EQ(va->SetArray(made), Status::Ok);
    // Both variables take the same handle, yet each gets its own copy: writing 2 through made
    // leaves 1 in a and b.
    ASSERT_EQ(vb->SetArray(made), Status::Ok);
    EXPECT_EQ(item(made, 1), 1);
    ASSERT_EQ(rt.SetLongArrayItem(made, &one, 2), Status::Ok);
    EXPECT_EQ(item(made, 1), 2);
    EXPECT_EQ(first(a), 1);
    EXPECT_EQ(first(b), 1);

    // The variable's own array, reached through a new handle, is not the one set from.
    const ArrayHandle again = rt.NewUnboundedArray(ValueType::Long);
    ASSERT_EQ(rt.SetLongArrayItem(again, &one, 3), Status::Ok);
    ASSERT_EQ(va->SetArray(again), Status::Ok);
    // GetArray hands out a handle to the array a now holds, so writing 4 through it reaches a
    // while again keeps 3.
    const ArrayHandle owned = va->GetArray();
    ASSERT_EQ(rt.SetLongArrayItem(owned, &one, 4), Status::Ok);
    EXPECT_EQ(first(a), 4);
    EXPECT_EQ(item(again, 1), 3);
    ASSERT_EQ(rt.SetArrayItemNull(again, &one), Status::Ok);
    EXPECT_EQ(first(a), 4);

    // A type the variable does not take is refused either way.
    const ArrayHandle texts = rt.NewUnboundedArray(ValueType::String);
    EXPECT_EQ(va->SetArray(texts), Status::TypeMismatch);
    EXPECT_EQ(first(a), 4);
}

TEST_F(RuntimeOps, ObjectArraysTakeObjectsOfTheirClass) {
    ArrayHandle a = rt.NewUnboundedObjectArray(point);
    ArrayInfo* info = rt.GetArrayInfo(a);
    EXPECT_EQ(info->itemType, ValueType::Object);
    EXPECT_EQ(info->itemClass, point);
    rt.ReleaseArrayInfo(info);
    std::int32_t one = 1, two = 2;
    ObjectHandle p = rt.CreateScriptObject(point);
    // Writing index 2 grows the array and leaves index 1 behind it.
    EXPECT_EQ(rt.SetObjectArrayItem(a, &two, p), Status::Ok);
    bool isNull = false;
    rt.GetObjectArrayItem(a, &one, isNull);
    EXPECT_TRUE(isNull); // object items start null
    ObjectHandle back = rt.GetObjectArrayItem(a, &two, isNull);
    // Compared by the object each handle refers to, not by handle number.
    EXPECT_EQ(rt.ObjectOf(back), rt.ObjectOf(p));
    ClassHandle proxy =
        rt.LookupClass(rt.LookupGroup(u"n_echoproxy", GroupKind::Proxy), u"n_echoproxy");
    // An object of the proxy class is refused by an array of points.
    EXPECT_EQ(rt.SetObjectArrayItem(a, &one, rt.CreateScriptObject(proxy)), Status::TypeMismatch);
}

TEST_F(RuntimeOps, GroupsAreFoundByNameAndKind) {
    // Names match without regard to case, but the kind must match too: the point group is not
    // found as a proxy.
    struct Case {
        const char16_t* name;
        GroupKind kind;
        bool found;
    } cases[] = {
        {u"s_point", GroupKind::Structure, true},      {u"S_POINT", GroupKind::Structure, true},
        {u"s_point", GroupKind::Proxy, false},         {u"n_echoproxy", GroupKind::Proxy, true},
        {u"runtimeerror", GroupKind::Exception, true}, {u"nosuch", GroupKind::Proxy, false}};
    for (const auto& c : cases)
        EXPECT_EQ(rt.LookupGroup(c.name, c.kind) != kNoHandle, c.found) << Narrow(c.name);
    // A class is found only inside its own group.
    EXPECT_EQ(rt.LookupClass(rt.LookupGroup(u"s_point", GroupKind::Structure), u"n_echoproxy"),
              kNoHandle);
}

TEST_F(RuntimeOps, FieldsHaveIdsTypesInitialValuesAndNullFlags) {
    // Ids run 0 to 3 in the order listed, names ignore case, and an unknown name gives kNoField
    // with type None.
    struct Case {
        const char16_t* name;
        FieldId id;
        ValueType type;
    } cases[] = {{u"x", 0, ValueType::Long},
                 {u"Y", 1, ValueType::Long},
                 {u"label", 2, ValueType::String},
                 {u"weight", 3, ValueType::Decimal},
                 {u"nosuch", kNoField, ValueType::None}};
    for (const auto& c : cases) {
        EXPECT_EQ(rt.GetFieldId(point, c.name), c.id) << Narrow(c.name);
        EXPECT_EQ(rt.GetFieldType(point, c.id), c.type);
    }
    EXPECT_EQ(rt.GetFieldId(point, u"nosuch"), 0xFFFFu);
    ObjectHandle p = rt.CreateScriptObject(point);
    bool isNull = true;
    // Initial values are not the type's zero: x starts at 3, label keeps its quotes, and weight
    // keeps its trailing zero.
    EXPECT_EQ(rt.GetLongField(p, 0, isNull), 3);
    EXPECT_FALSE(isNull);
    EXPECT_EQ(std::u16string(rt.GetStringText(rt.GetStringField(p, 2, isNull))), u"origin \"0\"");
    const char16_t* weight = rt.GetDecimalText(rt.GetDecimalField(p, 3, isNull));
    EXPECT_EQ(std::u16string(weight), u"1.50");
    rt.ReleaseDecimalText(weight);

    // Every object starts from the initial values, whatever another one was given.
    EXPECT_EQ(rt.SetStringFieldText(p, 2, u"moved"), Status::Ok);
    EXPECT_EQ(std::u16string(
                  rt.GetStringText(rt.GetStringField(rt.CreateScriptObject(point), 2, isNull))),
              u"origin \"0\"");

    // A null set here shows both in IsFieldNull and in a getter's flag; a typed setter clears it
    // again.
    EXPECT_EQ(rt.SetFieldNull(p, 1), Status::Ok);
    EXPECT_TRUE(rt.IsFieldNull(p, 1));
    rt.GetLongField(p, 1, isNull);
    EXPECT_TRUE(isNull);
    EXPECT_EQ(rt.SetLongField(p, 1, 7), Status::Ok);
    EXPECT_FALSE(rt.IsFieldNull(p, 1));
    // Typed setters refuse another type; unknown ids and objects are bad handles.
    EXPECT_EQ(rt.SetStringFieldText(p, 0, u"x"), Status::TypeMismatch);
    // An int setter is refused on a long field; no widening is applied.
    EXPECT_EQ(rt.SetIntField(p, 0, 1), Status::TypeMismatch);
    // An id beyond the class's fields is a bad handle, as a missing object is.
    EXPECT_EQ(rt.SetLongField(p, 9, 1), Status::BadHandle);
    EXPECT_EQ(rt.SetLongField(kNoHandle, 0, 1), Status::BadHandle);
    EXPECT_FALSE(rt.IsFieldArray(point, 0));
    EXPECT_FALSE(rt.IsFieldObject(point, 0));

    ClassHandle proxy =
        rt.LookupClass(rt.LookupGroup(u"n_echoproxy", GroupKind::Proxy), u"n_echoproxy");
    FieldId scores = rt.GetFieldId(proxy, u"scores");
    EXPECT_TRUE(rt.IsFieldArray(proxy, scores));
    ObjectHandle o = rt.CreateScriptObject(proxy);
    ArrayHandle a = rt.GetArrayField(o, scores, isNull);
    EXPECT_EQ(rt.GetArrayLength(a), 3u);
    // The field's array is the object's own: writes through the handle reach it.
    std::int32_t two = 2;
    rt.SetLongArrayItem(a, &two, 9);
    ObjectRef object = rt.ObjectOf(o);
    // Index 2 counts from 1, so the 9 lands in the second of three items; a new object still
    // starts with zeros.
    EXPECT_EQ(FormatValue(object->fields[scores]), "{0, 9, 0}");
    EXPECT_EQ(FormatValue(rt.ObjectOf(rt.CreateScriptObject(proxy))->fields[scores]), "{0, 0, 0}");
}

TEST_F(RuntimeOps, SystemClassesAndExceptions) {
    ClassHandle error =
        rt.LookupClass(rt.LookupGroup(u"runtimeerror", GroupKind::Exception), u"runtimeerror");
    FieldId text = rt.GetFieldId(error, u"text");
    ASSERT_NE(text, kNoField);
    ObjectHandle e = rt.CreateScriptObject(error);
    EXPECT_EQ(rt.SetStringFieldText(e, text, u"went wrong"), Status::Ok);
    // An object of a non-exception class cannot be raised, and nothing is left pending.
    EXPECT_EQ(rt.RaiseScriptException(rt.CreateScriptObject(point)), Status::Failed);
    EXPECT_FALSE(rt.TakePendingException());
    EXPECT_EQ(rt.RaiseScriptException(e), Status::Ok);
    // The pending exception is handed over once and cleared, so a second take is empty.
    ObjectRef pending = rt.TakePendingException();
    ASSERT_TRUE(pending);
    EXPECT_EQ(FormatValue(pending->fields[text]), "went wrong");
    EXPECT_FALSE(rt.TakePendingException());
}

// Without the fixture no scope is open, so base is taken before any scope exists.
TEST(RuntimeHandles, TemporariesDieWithTheirScope) {
    Runtime rt;
    const std::size_t base = rt.LiveHandleCount();
    {
        Runtime::Scope scope(rt);
        rt.NewString(u"a");
        rt.NewDate();
        ArrayInfo* info = rt.GetArrayInfo(rt.NewUnboundedArray(ValueType::Long));
        // Four handles: the string, the date, the array and its info, which is counted as well.
        EXPECT_EQ(rt.LiveHandleCount(), base + 4);
        rt.ReleaseArrayInfo(info);
    }
    EXPECT_EQ(rt.LiveHandleCount(), base);
    // Outside any scope temporaries wait for ReleaseTemporaries; infos for their release.
    ArrayInfo* leaked = rt.GetArrayInfo(rt.NewUnboundedArray(ValueType::Long));
    rt.ReleaseTemporaries();
    // ReleaseTemporaries freed the array but not its info, which stays live until
    // ReleaseArrayInfo.
    EXPECT_EQ(rt.LiveHandleCount(), base + 1);
    rt.ReleaseArrayInfo(leaked);
    EXPECT_EQ(rt.LiveHandleCount(), base);
    rt.ReleaseArrayInfo(leaked); // a second release is ignored
}

} // namespace
} // namespace kf::rt
