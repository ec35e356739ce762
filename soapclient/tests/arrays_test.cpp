// Arrays of scalars in both element forms, against the runtime stand-in.
#include "kf/easysoap/responseparser.h"
#include "kf/easysoap/xmlcomposer.h"
#include "kf/soap/arrays.h"
#include "kf/soap/messages.h"
#include "marshalfixture.h"

namespace kf::soap {
namespace {

using easysoap::kSoapEncNs;
using easysoap::kXsiNs;
using easysoap::SOAPParameter;
using easysoap::SOAPQName;
using test::MarshalTest;

// The schema namespace the tests expect on arrayType and on the xsi:type of items.
constexpr const char* kXsd = "http://www.w3.org/2001/XMLSchema";
using Arrays = MarshalTest;

// Returns the attribute or null; the tests check presence with ASSERT or EXPECT before they
// dereference it.
const SOAPQName* Attr(const SOAPParameter& p, const char* name, const char* ns) {
    return p.GetAttribute(SOAPQName(name, ns));
}

// In the SOAP-encoded form, xsi:type Array and arrayType string[3] go on the array element. Items
// take the local part of the given item name, with no namespace and no attributes, and the null
// item stays nil.
TEST_F(Arrays, SoapEncodedEncodeTypesTheArrayNotItsItems) {
    SOAPParameter element("names");
    ValueSlot slot = ArraySlot(Strings({u"a", std::nullopt, u"c"}), rt::ValueType::String);
    Encode(element, slot, u"xsd:string", ElementForm::SoapEncodedArray, u"tns:entry");
    ASSERT_TRUE(Attr(element, "type", kXsiNs));
    EXPECT_EQ(*Attr(element, "type", kXsiNs), SOAPQName("Array", kSoapEncNs));
    EXPECT_EQ(*Attr(element, "arrayType", kSoapEncNs), SOAPQName("string[3]", kXsd));
    EXPECT_TRUE(element.IsStruct());
    const auto& items = element.GetArray();
    ASSERT_EQ(items.size(), 3u);
    for (const auto& item : items) {
        EXPECT_EQ(item->GetName(), SOAPQName("entry")) << "local name, no namespace";
        EXPECT_TRUE(item->GetAttributes().empty());
    }
    EXPECT_EQ(items[0]->GetString(), "a");
    EXPECT_TRUE(items[1]->IsNull());
    EXPECT_EQ(items[2]->GetString(), "c");

    // A null array is an empty one.
    SOAPParameter empty("names");
    // Built by hand as a null String array slot, which must encode with arrayType string[0] and no
    // children.
    ValueSlot none;
    none.isArray = true;
    none.isNull = true;
    none.type = rt::ValueType::String;
    Encode(empty, none, u"xsd:string", ElementForm::SoapEncodedArray);
    EXPECT_EQ(*Attr(empty, "arrayType", kSoapEncNs), SOAPQName("string[0]", kXsd));
    EXPECT_TRUE(empty.GetArray().empty());
}

// Item texts go out as UTF-8; one that XML cannot carry stops the call, wherever it sits.
TEST_F(Arrays, EncodedItemTextsAreUtf8AndRefuseWhatXmlCannotCarry) {
    SOAPParameter element("names");
    ValueSlot slot = ArraySlot(Strings({u"plain", u"caf\u00e9", u"tab\there", u"\U0001F600"}),
                               rt::ValueType::String);
    Encode(element, slot, u"xsd:string", ElementForm::SoapEncodedArray);
    std::vector<std::string> texts;
    for (const auto& item : element.GetArray())
        texts.push_back(item->GetString());
    EXPECT_EQ(texts,
              (std::vector<std::string>{"plain", "caf\xc3\xa9", "tab\there", "\xf0\x9f\x98\x80"}));
    // A control character, 0xFFFE and a high surrogate followed by a space, each placed after an
    // acceptable item, so the check must reach every item.
    for (const char16_t* bad : {u"bell \x07", u"\xFFFE", u"lone \xD800 high"}) {
        SOAPParameter refused("names");
        ValueSlot items = ArraySlot(Strings({u"ok", bad}), rt::ValueType::String);
        // Only part of the message is compared, since it also names the code point.
        EXPECT_NE(Failure([&] {
                      Encode(refused, items, u"xsd:string", ElementForm::SoapEncodedArray);
                  }).find("a character XML 1.0 cannot carry"),
                  std::string::npos);
    }
}

// In the literal form, every item takes the local part of the item name and a namespace that
// depends on the proxy, as the cases show. Non-null items carry their own xsi:type, a null item
// carries only nil, and no arrayType appears.
TEST_F(Arrays, LiteralEncodeSendsTypedItemsInTheElementNamespace) {
    struct Case {
        const char16_t* proxy;
        const char16_t* elementName;
        const char* local;
        const char* ns;
    } cases[] = {
        {u"n_mproxy", u"item", "item", "urn:target"},
        {u"n_sproxy", u"item", "item", "urn:schema"},
        {u"n_bproxy", u"item", "item", ""},
        {u"n_mproxy", u"tns:entry", "entry", "urn:types"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.proxy) + " " + ToUtf8(c.elementName));
        SOAPParameter element("names");
        ValueSlot slot = ArraySlot(Strings({u"x", u"y", std::nullopt}), rt::ValueType::String);
        Encode(element, slot, u"xsd:string", ElementForm::LiteralArray, c.elementName,
               NewProxy(c.proxy));
        const auto& items = element.GetArray();
        ASSERT_EQ(items.size(), 3u);
        for (const auto& item : items)
            EXPECT_EQ(item->GetName(), SOAPQName(c.local, c.ns));
        EXPECT_EQ(items[0]->GetString(), "x");
        EXPECT_EQ(*Attr(*items[1], "type", kXsiNs), SOAPQName("string", kXsd));
        EXPECT_TRUE(items[2]->IsNull());
        EXPECT_FALSE(Attr(*items[2], "type", kXsiNs)) << "a null item is nil, untyped";
        EXPECT_FALSE(Attr(element, "arrayType", kSoapEncNs));
    }
}

// A bounded array is refused in both directions and in both forms. Whatever array info the calls
// obtained must be released by the end of the scope, leaving the live handle count unchanged.
TEST_F(Arrays, BoundedArraysAreRefused) {
    const rt::ArrayBound bound{1, 2};
    for (ElementForm form : {ElementForm::SoapEncodedArray, ElementForm::LiteralArray}) {
        ValueSlot slot =
            ArraySlot(rt_.NewBoundedArray(rt::ValueType::String, 1, &bound), rt::ValueType::String);
        const std::size_t live = rt_.LiveHandleCount();
        {
            rt::Runtime::Scope call(rt_); // as for an extension call
            SOAPParameter element("names");
            EXPECT_EQ(Failure([&] { Encode(element, slot, u"xsd:string", form); }),
                      "SoapClient Error: Can't support Bounded array");
            EXPECT_EQ(Failure([&] { Decode(element, slot, u"xsd:string", form); }),
                      "SoapClient Error: Can't support Bounded array");
        }
        EXPECT_EQ(rt_.LiveHandleCount(), live) << "array infos released";
    }
}

// A received SOAP-encoded array: child texts (nullopt: nil child) with optional positions.
struct Child {
    std::optional<std::string> text;
    // Text of the item's position attribute, e.g. "[3]"; null leaves the attribute out.
    const char* position = nullptr;
};

// Adds optional arrayType (in the schema namespace), offset and xsi:nil attributes, then one item
// child per entry, nil when its text is absent.
SOAPParameter EncodedArray(const char* arrayType, const char* offset,
                           const std::vector<Child>& children, bool nil = false) {
    SOAPParameter p("names");
    if (arrayType)
        p.AddAttribute(SOAPQName("arrayType", kSoapEncNs)).Set(arrayType, kXsd);
    if (offset)
        p.AddAttribute(SOAPQName("offset", kSoapEncNs)).Set(offset);
    if (nil)
        p.AddAttribute(SOAPQName("nil", kXsiNs)).Set("true");
    for (const Child& c : children) {
        SOAPParameter& item = p.AddParameter("item");
        if (c.position)
            item.AddAttribute(SOAPQName("position", kSoapEncNs)).Set(c.position);
        if (c.text)
            item.SetValue(*c.text);
        else
            item.SetNull(true);
    }
    return p;
}

// The same array with its items held as one block of texts, as the parser keeps plain items
// (a text, no attribute, no child, one name); unchanged when they are not all plain.
SOAPParameter AsItemBlock(const SOAPParameter& array) {
    const auto& items = array.GetArray();
    for (const auto& item : items) {
        if (!item->IsPlainItem())
            return array;
    }
    // Fewer than two items form no block, so such arrays pass through unchanged.
    if (items.size() < 2)
        return array;
    SOAPParameter p(array.GetName().name);
    for (const auto& [name, value] : array.GetAttributes())
        p.AddAttribute(name) = value;
    p.AddParameter("item").SetValue(items[0]->GetString());
    // Texts after the first are appended to the block under the name item rather than added as
    // children.
    const SOAPParameter named("item");
    for (std::size_t i = 1; i < items.size(); ++i)
        p.AppendItemText(named, items[i]->GetString());
    EXPECT_TRUE(p.HasItemBlock());
    return p;
}

// Each case runs twice, once with child elements and once with the items held as a block, and must
// give the same items or the same message both times.
TEST_F(Arrays, SoapEncodedDecode) {
    struct Case {
        const char* name;
        SOAPParameter element;
        std::vector<std::u16string> items; // when no failure
        std::string failure;
    };
    // Positions and offsets are zero-based in brackets, so offset [2] places the first child at
    // index 2. The last bracket group of arrayType gives the length, gaps show as empty, and a nil
    // child shows as "null". An offset past the size fails only when an item would land there, and
    // a size of 2000000000 is refused as an invalid arrayType.
    const Case cases[] = {
        {"offset leaves gaps",
         EncodedArray("string[5]", "[2]", {{"a"}, {"b"}}),
         {u"", u"", u"a", u"b", u""},
         ""},
        {"no arrayType",
         EncodedArray(nullptr, nullptr, {{"a"}, {std::nullopt}}),
         {u"a", u"null"},
         ""},
        {"empty brackets", EncodedArray("string[]", nullptr, {{"a"}, {"b"}}), {u"a", u"b"}, ""},
        {"last brackets count",
         EncodedArray("string[][3]", nullptr, {{"a"}}),
         {u"a", u"", u""},
         ""},
        {"positions",
         EncodedArray("string[4]", nullptr, {{"a", "[1]"}, {"b"}, {"c", "[3]"}}),
         {u"", u"a", u"b", u"c"},
         ""},
        {"nil without children", EncodedArray("string[2]", nullptr, {}, true), {}, ""},
        {"nil with children",
         EncodedArray("string[1]", nullptr, {{"a"}}, true),
         {},
         "Got xsi:nil attribute on array but parameter has values.."},
        {"position going back",
         EncodedArray("string[5]", nullptr, {{"a", "[3]"}, {"b", "[1]"}}),
         {},
         "Error decoding array, position attribute cannot point to a previous element. Current "
         "position: [4], next position: [1]"},
        {"position out of range",
         EncodedArray("string[2]", nullptr, {{"a", "[2]"}}),
         {},
         "Error decoding array, position out of range. Current size: [2], requested position: "
         "[2]"},
        {"offset past the size",
         EncodedArray("string[2]", "[1]", {{"a"}, {"b"}}),
         {},
         "Error decoding array, position out of range. Current size: [2], requested position: "
         "[2]"},
        {"offset far past the size",
         EncodedArray("string[2]", "[5]", {{"a"}, {"b"}}),
         {},
         "Error decoding array, position out of range. Current size: [2], requested position: "
         "[5]"},
        {"offset past the size, no items", EncodedArray("string[2]", "[5]", {}), {u"", u""}, ""},
        {"too many values",
         EncodedArray("string[1]", nullptr, {{"a"}, {"b"}}),
         {},
         "Error de-serializing array.  Too many values in array.  Array specified 1, found 2."},
        {"bad arrayType",
         EncodedArray("string[x]", nullptr, {{"a"}}),
         {},
         "Invalid value for array encoding tag 'arrayType': string[x]"},
        {"bad offset",
         EncodedArray("string[2]", "2", {{"a"}}),
         {},
         "Invalid value for array encoding tag 'offset': 2"},
        {"absurd size",
         EncodedArray("string[2000000000]", nullptr, {{"a"}}),
         {},
         "Invalid value for array encoding tag 'arrayType': string[2000000000]"},
    };
    for (const Case& c : cases) {
        for (const bool block : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (block ? ", items in a block" : ""));
            SOAPParameter element = block ? AsItemBlock(c.element) : c.element;
            // An in-out array longer than the answer: nothing of it may remain.
            ValueSlot slot =
                ArraySlot(Strings({u"old1", u"old2", u"old3", u"old4", u"old5", u"old6"}),
                          rt::ValueType::String);
            const std::string failure = Failure(
                [&] { Decode(element, slot, u"xsd:string", ElementForm::SoapEncodedArray); });
            // An empty expected failure means the call must not throw at all.
            EXPECT_EQ(failure, c.failure);
            if (c.failure.empty()) {
                EXPECT_TRUE(slot.isArray);
                EXPECT_EQ(StringItems(slot.data.handle), c.items);
            }
        }
    }
}

// An item that holds an element where strings are declared is refused as a structure field's
// is, in both forms, whichever reader read the answer (items of a block are never compound).
TEST_F(Arrays, AnItemHoldingAnElementIsRefused) {
    // A nested element sits in the third item; each of the three parsers, in both forms, must
    // report it with the same structure message naming the item element.
    const std::string answer =
        "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\" "
        "xmlns:enc=\"http://schemas.xmlsoap.org/soap/encoding/\"><e:Body><m:R xmlns:m=\"urn:q\">"
        "<r enc:arrayType=\"xsd:string[3]\"><item>a</item><item>b</item><item><y>z</y></item>"
        "</r></m:R></e:Body></e:Envelope>";
    const std::optional<easysoap::SOAPResponse> read[] = {easysoap::ParseSmallResponse(answer),
                                                          easysoap::ParseLargeResponse(answer),
                                                          easysoap::ParseStreamingResponse(answer)};
    for (const auto& response : read) {
        ASSERT_TRUE(response.has_value());
        for (const ElementForm form : {ElementForm::SoapEncodedArray, ElementForm::LiteralArray}) {
            SOAPParameter element = response->GetMethod().GetParameter("r");
            ValueSlot slot = ArraySlot(Strings({u"old"}), rt::ValueType::String);
            EXPECT_EQ(Failure([&] { Decode(element, slot, u"xsd:string", form); }),
                      "Expected xsd:string for element 'item' but received a structure");
        }
    }
}

// Gaps left by offset [2] in an int array reach the number conversion as empty text, so decoding
// fails; the expected message ends with nothing after the colon.
TEST_F(Arrays, IntegerGapsAreNotNumbers) {
    if (!FindRowByName(&rt_, proxy_, u"xsd:int"))
        GTEST_SKIP() << "no int row in this build";
    SOAPParameter element = EncodedArray("int[5]", "[2]", {{"3"}, {"4"}});
    ValueSlot slot = ArraySlot(rt_.NewUnboundedArray(rt::ValueType::Long), rt::ValueType::Long);
    EXPECT_EQ(Failure([&] { Decode(element, slot, u"xsd:int", ElementForm::SoapEncodedArray); }),
              "Invalid number format: ");
}

// The runtime indexes from 1: items 1 and 3 hold -7 and 2147483647, and item 2 is null. Encoding
// gives three children with the null one as nil, and decoding restores length 3, the maximum and
// the null.
TEST_F(Arrays, LongItemsRoundTripThroughTheIntRow) {
    if (!FindRowByName(&rt_, proxy_, u"xsd:int"))
        GTEST_SKIP() << "no int row in this build";
    const rt::ArrayHandle longs = rt_.NewUnboundedArray(rt::ValueType::Long);
    std::int32_t i = 1;
    rt_.SetLongArrayItem(longs, &i, -7);
    i = 3;
    rt_.SetLongArrayItem(longs, &i, 2147483647);
    i = 2;
    rt_.SetArrayItemNull(longs, &i);
    for (ElementForm form : {ElementForm::SoapEncodedArray, ElementForm::LiteralArray}) {
        SOAPParameter element("n");
        ValueSlot out = ArraySlot(longs, rt::ValueType::Long);
        Encode(element, out, u"xsd:int", form);
        ASSERT_EQ(element.GetArray().size(), 3u);
        EXPECT_EQ(element.GetArray()[0]->GetString(), "-7");
        EXPECT_TRUE(element.GetArray()[1]->IsNull());
        ValueSlot in = ArraySlot(rt_.NewUnboundedArray(rt::ValueType::Long), rt::ValueType::Long);
        Decode(element, in, u"xsd:int", form);
        ASSERT_EQ(rt_.GetArrayLength(in.data.handle), 3u);
        bool isNull = false;
        i = 3;
        EXPECT_EQ(rt_.GetLongArrayItem(in.data.handle, &i, isNull), 2147483647);
        i = 2;
        rt_.GetLongArrayItem(in.data.handle, &i, isNull);
        EXPECT_TRUE(isNull);
    }
}

// Literal decoding ignores child names and takes every child in document order. The four-item
// array is replaced by three items, the nil child showing as "null".
TEST_F(Arrays, LiteralDecodeTakesEveryChildInOrder) {
    SOAPParameter element("names");
    element.AddParameter("item").SetValue("a");
    element.AddParameter("other").SetNull(true);
    element.AddParameter("item").SetValue("c");
    ValueSlot slot = ArraySlot(Strings({u"1", u"2", u"3", u"4"}), rt::ValueType::String);
    Decode(element, slot, u"xsd:string", ElementForm::LiteralArray);
    EXPECT_EQ(StringItems(slot.data.handle), (std::vector<std::u16string>{u"a", u"null", u"c"}));
}

// An Any array slot gets a new String array taken from the row's type, with isObject left false.
// An unmapped type such as xsd:token fails with the lookup message.
TEST_F(Arrays, AnyReturnValueGetsANewArrayOfTheRowsType) {
    for (const auto& [form, block] : {std::pair{ElementForm::SoapEncodedArray, false},
                                      {ElementForm::LiteralArray, false},
                                      {ElementForm::SoapEncodedArray, true},
                                      {ElementForm::LiteralArray, true}}) {
        const SOAPParameter written = EncodedArray("string[2]", nullptr, {{"a"}, {"b"}});
        SOAPParameter element = block ? AsItemBlock(written) : written;
        ValueSlot slot;
        slot.isArray = true;
        slot.type = rt::ValueType::Any;
        Decode(element, slot, u"xsd:string", form);
        EXPECT_TRUE(slot.isArray);
        EXPECT_FALSE(slot.isObject);
        EXPECT_EQ(slot.type, rt::ValueType::String);
        EXPECT_EQ(StringItems(slot.data.handle), (std::vector<std::u16string>{u"a", u"b"}));
    }
    SOAPParameter element("r");
    ValueSlot slot;
    slot.isArray = true;
    slot.type = rt::ValueType::Any;
    EXPECT_EQ(Failure([&] { Decode(element, slot, u"xsd:token", ElementForm::LiteralArray); }),
              "Can't map the XML data type: xsd:token");
}

// FormattedMessage keeps at most 2047 bytes and never splits a UTF-8 sequence: 2046 x's plus a
// two-byte character would need 2048, so the whole character is dropped. JoinedMessage cuts the
// same way, while 1 + 2044 + 2 = 2047 fits exactly.
TEST(FormattedMessage, LongTextsAreCutAt2047Characters) {
    const std::string longText(5000, 'x');
    EXPECT_EQ(FormattedMessage("%s", longText.c_str()).size(), 2047u);
    EXPECT_EQ(FormattedMessage("[%d] %u", -1, 2u), "[-1] 2");
    // A two-byte character across the cut goes as a whole.
    // Appended rather than added: GCC 12 at -O1 takes the sum for an overflow of the left side.
    std::string accents(2046, 'x');
    accents += "\xC3\xA9";
    EXPECT_EQ(FormattedMessage("%s", accents.c_str()), std::string(2046, 'x'));
    EXPECT_EQ(JoinedMessage("", accents), std::string(2046, 'x'));
    EXPECT_EQ(JoinedMessage("a", std::string(2044, 'x'), "\xC3\xA9"),
              "a" + std::string(2044, 'x') + "\xC3\xA9");
}

} // namespace
} // namespace kf::soap
