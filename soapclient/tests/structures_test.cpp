// Structures and arrays of structures, against the runtime stand-in.
#include "kf/easysoap/responseparser.h"
#include "kf/easysoap/xmlcomposer.h"
#include "kf/soap/reservedwords.h"
#include "kf/soap/structures.h"
#include "marshalfixture.h"

namespace kf::soap {
namespace {

using easysoap::kSoapEncNs;
using easysoap::kXsiNs;
using easysoap::SOAPParameter;
using easysoap::SOAPQName;
using test::MarshalTest;

// Checks how runtime structure objects map to SOAP parameters. Encode writes an object's fields
// into a SOAPParameter, turning renamed fields such as ws_type back into their XML names, and
// Decode creates or fills objects from received elements. The fixture builds point objects that
// hold a nested inner structure and a string array, wraps objects in ValueSlots, and reads fields
// back out. Arrays of structures are checked in both the soap-encoded and literal forms, including
// nil items, bounded arrays and unknown types. A block of records that is decoded or encoded
// without building per-item elements must give the same result as the element form.
class Structures : public MarshalTest {
protected:
    rt::ObjectHandle Point(const char16_t* label, const char16_t* note) {
        const rt::ObjectHandle p = NewStructure(u"tns__point");
        SetField(p, u"label", label);
        SetField(p, u"ws_type", u"t-value");
        const rt::ObjectHandle inner = NewStructure(u"tns__inner");
        SetField(inner, u"note", note);
        rt_.SetObjectField(p, rt_.GetFieldId(rt_.GetClass(p), u"inner"), inner);
        rt_.SetArrayField(p, rt_.GetFieldId(rt_.GetClass(p), u"tags"), Strings({u"x", u"y"}));
        return p;
    }

    static ValueSlot ObjectSlot(rt::ObjectHandle o) {
        ValueSlot slot;
        slot.isObject = true;
        slot.type = rt::ValueType::Object;
        slot.data.handle = o;
        slot.isNull = o == rt::kNoHandle;
        return slot;
    }

    rt::ObjectHandle Object(rt::ObjectHandle o, const char16_t* field) {
        bool isNull = false;
        return rt_.GetObjectField(o, rt_.GetFieldId(rt_.GetClass(o), field), isNull);
    }

    rt::ArrayHandle Array(rt::ObjectHandle o, const char16_t* field) {
        bool isNull = false;
        return rt_.GetArrayField(o, rt_.GetFieldId(rt_.GetClass(o), field), isNull);
    }

    // The fields of an encoded point, as the service would see them.
    static void ExpectPointFields(const SOAPParameter& p, const char* label, const char* note) {
        ASSERT_EQ(p.GetArray().size(), 4u);
        EXPECT_EQ(p.GetParameter("label").GetString(), label);
        EXPECT_EQ(p.GetParameter("type").GetString(), "t-value") << "ws_type is sent as type";
        const SOAPParameter& inner = p.GetParameter("inner");
        EXPECT_EQ(*inner.GetAttribute(SOAPQName("type", kXsiNs)), SOAPQName("Inner", "urn:types"));
        EXPECT_EQ(inner.GetParameter("note").GetString(), note);
        const SOAPParameter& tags = p.GetParameter("tags");
        ASSERT_EQ(tags.GetArray().size(), 2u);
        EXPECT_EQ(tags.GetArray()[1]->GetString(), "y");
    }

    // A received point element; `withType` false leaves out the "type" field element.
    static SOAPParameter PointElement(const char* name, const char* label, const char* note,
                                      bool withType = true) {
        SOAPParameter p(name);
        p.AddParameter("label").SetValue(label);
        if (withType)
            p.AddParameter("type").SetValue("received-type");
        p.AddParameter("inner").AddParameter("note").SetValue(note);
        SOAPParameter& tags = p.AddParameter("tags");
        tags.AddParameter("item").SetValue("t1");
        return p;
    }
};

// Field names are lowercased and prefixed with ws_ when they are reserved words, so "Type" becomes
// "ws_type" and "_debug" becomes "ws__debug", while "Label" just becomes "label"; class names turn
// the prefix colon into "__", and an unprefixed name is reused as its own prefix ("Point" becomes
// "point__point").
TEST(SoapReservedWords, ListAndRenaming) {
    EXPECT_EQ(ScriptFieldName(u"Type"), u"ws_type");
    // Reserved words all the same, though no earlier table held them.
    EXPECT_EQ(ScriptFieldName(u"select"), u"ws_select");
    EXPECT_EQ(ScriptFieldName(u"Finally"), u"ws_finally");
    EXPECT_EQ(ScriptFieldName(u"prior"), u"ws_prior");
    EXPECT_EQ(ScriptFieldName(u"any"), u"ws_any");
    EXPECT_EQ(ScriptFieldName(u"_debug"), u"ws__debug");
    EXPECT_EQ(ScriptFieldName(u"resultsets"), u"ws_resultsets");
    EXPECT_EQ(ScriptFieldName(u"Label"), u"label");
    EXPECT_EQ(StructureClassName(u"TNS:Point"), u"tns__point");
    EXPECT_EQ(StructureClassName(u"Point"), u"point__point");
}

// Without a named type, the element gets its fields but no xsi:type attribute.
TEST_F(Structures, AnAnonymousTypeIsSentWithoutXsiType) {
    const rt::ObjectHandle o = NewStructure(u"tns__anon");
    SetField(o, u"note", u"n");
    SOAPParameter element("a", "urn:method");
    ValueSlot slot = ObjectSlot(o);
    Encode(element, slot, u"tns:anon");
    EXPECT_FALSE(element.GetAttribute(SOAPQName("type", kXsiNs)));
    EXPECT_EQ(element.GetParameter("note").GetString(), "n");
}

TEST_F(Structures, EncodeNestedStructureWithRenamedFieldAndArray) {
    SOAPParameter element("pt", "urn:method");
    // Point sets label, ws_type, an inner note and tags x and y, which are exactly the four fields
    // ExpectPointFields looks for.
    ValueSlot slot = ObjectSlot(Point(u"p1", u"n1"));
    Encode(element, slot, u"tns:Point");
    EXPECT_EQ(*element.GetAttribute(SOAPQName("type", kXsiNs)), SOAPQName("Point", "urn:types"));
    ExpectPointFields(element, "p1", "n1");
    // Field elements take the namespace of the structure element (urn:method), not the type's
    // urn:types.
    EXPECT_EQ(element.GetParameter("label").GetName().ns, "urn:method")
        << "fields in the structure element's namespace";

    // A slot holding kNoHandle is null, and it encodes as a nil element.
    SOAPParameter nil("pt");
    ValueSlot none = ObjectSlot(rt::kNoHandle);
    Encode(nil, none, u"tns:Point");
    EXPECT_TRUE(nil.IsNull());
}

TEST_F(Structures, DecodeCreatesTheObjectAndLeavesMissingFieldsAlone) {
    // The received element has no "type" field, so ws_type keeps its initial value, "unchanged"
    // here, even though the object is newly created.
    SOAPParameter element = PointElement("pt", "got", "inner-got", false);
    ValueSlot slot = ObjectSlot(rt::kNoHandle);
    Decode(element, slot, u"tns:Point");
    ASSERT_TRUE(slot.isObject);
    ASSERT_FALSE(slot.isNull);
    const rt::ObjectHandle p = slot.data.handle;
    EXPECT_EQ(Field(p, u"label"), u"got");
    EXPECT_EQ(Field(p, u"ws_type"), u"unchanged");
    EXPECT_EQ(Field(Object(p, u"inner"), u"note"), u"inner-got");
    EXPECT_EQ(StringItems(Array(p, u"tags")), std::vector<std::u16string>{u"t1"});

    // Into an existing object: the renamed field is read from "type".
    SOAPParameter again = PointElement("pt", "second", "n2");
    // Decoding into a slot that already holds an object fills that same object instead of creating
    // a new one.
    Decode(again, slot, u"tns:Point");
    EXPECT_EQ(slot.data.handle, p);
    EXPECT_EQ(Field(p, u"ws_type"), u"received-type");
}

// Fields of simple types are written from the element's text; a type whose text carries no
// value (duration) leaves the field's initial value, also in a new object.
TEST_F(Structures, SimpleFieldsTakeTheTextOrKeepWhatTheTypeIgnores) {
    SOAPParameter element("t");
    // The duration text leaves took at its initial 2.5, the count's surrounding spaces are
    // ignored, and the UTF-8 note decodes to UTF-16.
    element.AddParameter("took").SetValue("P1D");
    element.AddParameter("count").SetValue(" 42 ");
    element.AddParameter("note").SetValue("caf\xc3\xa9 & co");
    ValueSlot slot = ObjectSlot(rt::kNoHandle);
    Decode(element, slot, u"tns:Timed");
    const rt::ObjectHandle t = slot.data.handle;
    const rt::ClassHandle cls = rt_.GetClass(t);
    bool isNull = true;
    EXPECT_EQ(rt_.GetDoubleField(t, rt_.GetFieldId(cls, u"took"), isNull), 2.5);
    EXPECT_EQ(rt_.GetLongField(t, rt_.GetFieldId(cls, u"count"), isNull), 42);
    EXPECT_FALSE(isNull);
    EXPECT_EQ(Field(t, u"note"), u"caf\u00e9 & co");

    // The slot still holds t, so the failed decode of "many" targets that object and leaves its
    // count at 42.
    SOAPParameter bad("t");
    bad.AddParameter("count").SetValue("many");
    EXPECT_FALSE(Failure([&] { Decode(bad, slot, u"tns:Timed"); }).empty());
    EXPECT_EQ(rt_.GetLongField(t, rt_.GetFieldId(cls, u"count"), isNull), 42);
}

TEST_F(Structures, ArraysOfStructuresInBothForms) {
    const rt::ClassHandle cls =
        rt_.LookupClass(rt_.LookupGroup(u"tns__point", rt::GroupKind::Structure), u"tns__point");
    const rt::ArrayHandle points = rt_.NewUnboundedObjectArray(cls);
    // Runtime arrays are indexed from 1, so the items are 1 and 2.
    for (std::int32_t i : {1, 2}) {
        rt_.SetObjectArrayItem(points, &i, Point(i == 1 ? u"a" : u"b", u"n"));
    }

    SOAPParameter encoded("pts");
    ValueSlot slot = ArraySlot(points, rt::ValueType::Object, true);
    // The encoded form names each item with the given name "pt", declares Point[2] in urn:types as
    // the arrayType, and leaves xsi:type off the items.
    Encode(encoded, slot, u"tns:Point", ElementForm::SoapEncodedArray, u"pt");
    EXPECT_EQ(*encoded.GetAttribute(SOAPQName("arrayType", kSoapEncNs)),
              SOAPQName("Point[2]", "urn:types"));
    ASSERT_EQ(encoded.GetArray().size(), 2u);
    EXPECT_EQ(encoded.GetArray()[0]->GetName(), SOAPQName("pt"));
    EXPECT_FALSE(encoded.GetArray()[0]->GetAttribute(SOAPQName("type", kXsiNs)));
    ExpectPointFields(*encoded.GetArray()[1], "b", "n");

    SOAPParameter literal("pts");
    // The literal form names its items "item" in urn:target and gives each one the Point xsi:type.
    Encode(literal, slot, u"tns:Point", ElementForm::LiteralArray);
    ASSERT_EQ(literal.GetArray().size(), 2u);
    EXPECT_EQ(literal.GetArray()[0]->GetName(), SOAPQName("item", "urn:target"));
    EXPECT_EQ(*literal.GetArray()[0]->GetAttribute(SOAPQName("type", kXsiNs)),
              SOAPQName("Point", "urn:types"));
    ExpectPointFields(*literal.GetArray()[0], "a", "n");

    for (ElementForm form : {ElementForm::SoapEncodedArray, ElementForm::LiteralArray}) {
        SOAPParameter received("pts");
        // Each received array holds one full point and one nil item; both forms must give an array
        // of length 2.
        received.GetArray().push_back(
            std::make_unique<SOAPParameter>(PointElement("item", "r1", "rn1")));
        received.AddParameter("item").SetNull(true);
        ValueSlot in = ArraySlot(rt_.NewUnboundedObjectArray(cls), rt::ValueType::Object, true);
        Decode(received, in, u"tns:Point", form);
        ASSERT_EQ(rt_.GetArrayLength(in.data.handle), 2u);
        std::int32_t i = 1;
        bool isNull = false;
        const rt::ObjectHandle first = rt_.GetObjectArrayItem(in.data.handle, &i, isNull);
        EXPECT_EQ(Field(first, u"label"), u"r1");
        EXPECT_EQ(Field(Object(first, u"inner"), u"note"), u"rn1");
        i = 2;
        rt_.GetObjectArrayItem(in.data.handle, &i, isNull);
        // A nil item: the literal form clears it, the encoded form keeps an empty structure.
        EXPECT_EQ(isNull, form == ElementForm::LiteralArray);
    }
}

TEST_F(Structures, BoundedArraysAndMissingDescriptors) {
    const rt::ClassHandle cls =
        rt_.LookupClass(rt_.LookupGroup(u"tns__point", rt::GroupKind::Structure), u"tns__point");
    // A one-dimensional bounded array is refused when encoding in both forms and when decoding in
    // the literal form; the messages are compared exactly as written.
    const rt::ArrayBound bound{1, 1};
    ValueSlot slot =
        ArraySlot(rt_.NewBoundedObjectArray(cls, 1, &bound), rt::ValueType::Object, true);
    SOAPParameter element("pts");
    for (ElementForm form : {ElementForm::SoapEncodedArray, ElementForm::LiteralArray}) {
        EXPECT_EQ(Failure([&] { Encode(element, slot, u"tns:Point", form); }),
                  "SoapCLient Error: Can't support Bounded array");
    }
    EXPECT_EQ(Failure([&] { Decode(element, slot, u"tns:Point", ElementForm::LiteralArray); }),
              "SoapClient Error: Can't support Bounded array");

    ValueSlot object = ObjectSlot(Point(u"a", u"b"));
    // tns:Missing has no descriptor, and the tns__nofields class lacks the field "gone" that its
    // descriptor names; both are refused with the type or field in the message.
    EXPECT_EQ(Failure([&] { Encode(element, object, u"tns:Missing"); }),
              "Can't map the XML data type: tns:Missing");
    ValueSlot other = ObjectSlot(NewStructure(u"tns__nofields"));
    EXPECT_EQ(Failure([&] { Encode(element, other, u"tns:NoFields"); }),
              "Structure tns__nofields has no field gone");
}

TEST_F(Structures, AnyReturnValueOfStructures) {
    // With an Any slot, Decode builds an object array whose item class is tns__point and changes
    // the slot's type to Object.
    SOAPParameter received("r");
    received.GetArray().push_back(std::make_unique<SOAPParameter>(PointElement("item", "r1", "n")));
    ValueSlot slot;
    slot.isArray = true;
    slot.type = rt::ValueType::Any;
    Decode(received, slot, u"tns:Point", ElementForm::LiteralArray);
    EXPECT_TRUE(slot.isObject);
    EXPECT_EQ(slot.type, rt::ValueType::Object);
    rt::ArrayInfo* info = rt_.GetArrayInfo(slot.data.handle);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(rt_.ClassOf(info->itemClass)->name, u"tns__point");
    rt_.ReleaseArrayInfo(info);
    std::int32_t i = 1;
    bool isNull = false;
    EXPECT_EQ(Field(rt_.GetObjectArrayItem(slot.data.handle, &i, isNull), u"label"), u"r1");
}

// Structures decoded straight from a block of records read as the records' elements do:
// fields by name wherever they sit, the first of a repeated name, fields the records lack
// left alone, a field that is not a single scalar through the elements, the same refusals.
TEST_F(Structures, ArraysOfRecordsDecodeAsTheirElements) {
    // Each case is parsed from a full envelope, so the parser may keep the <pts> children as a
    // record block; the cases cover field order, repeated names, missing fields, and inner or tags
    // given as plain text.
    const struct {
        std::u16string type;
        std::string body;
    } cases[] = {
        {u"tns:Point",
         "<pt><label>a</label><type>t1</type></pt><pt><label>b&amp;</label><type/></pt>"},
        {u"tns:Point", "<pt><x>0</x><type>t1</type><label>a</label><label>z</label></pt>"
                       "<pt><x>1</x><type>t2</type><label>b</label><label>y</label></pt>"},
        {u"tns:Point", "<pt><label>a</label></pt><pt><label>b</label></pt><pt><label/></pt>"},
        {u"tns:Point",
         "<pt><label>a</label><inner>i</inner></pt><pt><label>b</label><inner/></pt>"},
        {u"tns:Point", "<pt><label>a</label><tags>i</tags></pt><pt><label>b</label><tags/></pt>"},
        {u"tns:NoFields", "<nf><gone>1</gone></nf><nf><gone>2</gone></nf>"},
    };
    // Each structure as label|ws_type|inner's note|tags, "-" for none.
    const auto describe = [&](const ValueSlot& slot) {
        std::u16string s;
        const std::int32_t n = static_cast<std::int32_t>(rt_.GetArrayLength(slot.data.handle));
        for (std::int32_t i = 1; i <= n; ++i) {
            bool isNull = false;
            const rt::ObjectHandle p = rt_.GetObjectArrayItem(slot.data.handle, &i, isNull);
            const rt::ObjectHandle inner = Object(p, u"inner");
            const rt::ArrayHandle tags = Array(p, u"tags");
            // For example, a point with label a, ws_type t1, no inner object and an empty tags
            // array gives "a|t1|-|;", since an empty tags array adds nothing before the ";".
            s += Field(p, u"label") + u"|" + Field(p, u"ws_type") + u"|" +
                 (inner == rt::kNoHandle ? u"-" : Field(inner, u"note")) + u"|";
            for (const std::u16string& tag :
                 tags == rt::kNoHandle ? std::vector<std::u16string>{u"-"} : StringItems(tags))
                s += tag + u",";
            s += u";";
        }
        return s;
    };
    const rt::ClassHandle cls =
        rt_.LookupClass(rt_.LookupGroup(u"tns__point", rt::GroupKind::Structure), u"tns__point");
    for (const auto& c : cases) {
        const easysoap::SOAPResponse r = easysoap::ParseResponse(
            std::string("<e:Envelope xmlns:e=\"") + easysoap::kSoapEnvNs + "\"><e:Body><m><pts>" +
            c.body + "</pts></m></e:Body></e:Envelope>");
        for (ElementForm form : {ElementForm::SoapEncodedArray, ElementForm::LiteralArray}) {
            SOAPParameter records = r.GetMethod().GetParameter("pts");
            // A positive RecordFieldCount shows that the parser kept the children as a record
            // block rather than as elements.
            ASSERT_GT(records.RecordFieldCount(), 0u) << c.body;
            // Calling GetArray on the copy turns its records into elements, so the same data is
            // decoded once through the block and once through the elements.
            SOAPParameter elements = records;
            elements.GetArray();
            ValueSlot fromRecords =
                ArraySlot(rt_.NewUnboundedObjectArray(cls), rt::ValueType::Object, true);
            ValueSlot fromElements = fromRecords;
            const std::string refused =
                Failure([&] { Decode(records, fromRecords, c.type, form); });
            // Both paths must refuse with the same text, or else both must produce the same
            // structures.
            EXPECT_EQ(refused, Failure([&] { Decode(elements, fromElements, c.type, form); }))
                << c.body;
            if (refused.empty()) {
                EXPECT_EQ(describe(fromRecords), describe(fromElements)) << c.body;
            }
        }
    }
    SOAPParameter first =
        easysoap::ParseResponse(std::string("<e:Envelope xmlns:e=\"") + easysoap::kSoapEnvNs +
                                "\"><e:Body><m><pts>" + cases[0].body +
                                "</pts></m></e:Body></e:Envelope>")
            .GetMethod()
            .GetParameter("pts");
    ValueSlot slot = ArraySlot(rt_.NewUnboundedObjectArray(cls), rt::ValueType::Object, true);
    Decode(first, slot, u"tns:Point", ElementForm::SoapEncodedArray);
    // Traced through describe: the second label "b&amp;" decodes to "b&" and the empty <type/>
    // gives an empty ws_type, while inner stays absent and tags stays empty in both records.
    EXPECT_EQ(describe(slot), u"a|t1|-|;b&||-|;");
    // Decoding reads the block directly and does not turn it into elements.
    EXPECT_GT(first.RecordFieldCount(), 0u) << "read without making the elements";
}

// An array of structures of simple fields is sent as one block of their texts after the first,
// which gives the names and xsi:types; the envelope is the one its elements write. A null item
// or a null field sends the array as elements from there on.
TEST_F(Structures, ArraysOfSimpleStructuresSendWhatTheirElementsSend) {
    const rt::ClassHandle cls =
        rt_.LookupClass(rt_.LookupGroup(u"tns__timed", rt::GroupKind::Structure), u"tns__timed");
    // Items as count and note; a count of 0 makes a null item, a note of nullptr a null field.
    const auto array = [&](const std::vector<std::pair<int, const char16_t*>>& items) {
        const rt::ArrayHandle a = rt_.NewUnboundedObjectArray(cls);
        std::int32_t i = 1;
        for (const auto& [count, note] : items) {
            const std::int32_t at = i++;
            if (count == 0) {
                rt_.SetArrayItemNull(a, &at);
                continue;
            }
            const rt::ObjectHandle t = NewStructure(u"tns__timed");
            rt_.SetLongField(t, rt_.GetFieldId(cls, u"count"), count);
            if (note)
                SetField(t, u"note", note);
            else
                rt_.SetFieldNull(t, rt_.GetFieldId(cls, u"note"));
            rt_.SetObjectArrayItem(a, &at, t);
        }
        return a;
    };
    const struct {
        std::vector<std::pair<int, const char16_t*>> items;
        bool block;
    } cases[] = {
        {{{1, u"a & <b>"}, {2, u""}, {3, u"c"}}, true},
        {{{1, u"a"}, {2, nullptr}, {3, u"c"}}, false},
        {{{1, u"a"}, {0, nullptr}, {3, u"c"}}, false},
        {{{1, nullptr}, {2, u"b"}, {3, u"c"}}, false},
        {{{1, u"only"}}, false},
    };
    for (const auto& c : cases) {
        for (ElementForm form : {ElementForm::SoapEncodedArray, ElementForm::LiteralArray}) {
            for (bool whiteSpace : {false, true}) {
                // The white-space setting is global, so it is reset to false after the loop to
                // keep other tests unaffected.
                easysoap::XMLComposer::SetAddWhiteSpace(whiteSpace);
                easysoap::SOAPMethod sent("Put", "urn:m");
                ValueSlot slot = ArraySlot(array(c.items), rt::ValueType::Object, true);
                Encode(sent.AddParameter("ts"), slot, u"tns:Timed", form, u"t");
                const SOAPParameter& ts = sent.GetParameter("ts");
                EXPECT_EQ(ts.HasRecordBlock(), c.block);
                const std::string xml =
                    easysoap::XMLComposer::ComposeEnvelope(sent, easysoap::BindingStyle::Rpc);
                // Converting the copy's records to elements must not change the composed envelope,
                // in either white-space mode.
                easysoap::SOAPMethod elements = sent;
                elements.GetParameter("ts").GetArray(); // the records as elements
                EXPECT_FALSE(elements.GetParameter("ts").HasRecordBlock());
                EXPECT_EQ(xml, easysoap::XMLComposer::ComposeEnvelope(elements,
                                                                      easysoap::BindingStyle::Rpc));
                if (c.block && form == ElementForm::SoapEncodedArray && !whiteSpace) {
                    // Items keep their xsi:types, took has no value and is written as an empty
                    // duration element, and & and < in the note are escaped.
                    EXPECT_NE(xml.find("<t><took xsi:type=\"xsd:duration\"/>"
                                       "<count xsi:type=\"xsd:int\">1</count>"
                                       "<note xsi:type=\"xsd:string\">a &amp; &lt;b&gt;</note></t>"
                                       "<t><took xsi:type=\"xsd:duration\"/>"
                                       "<count xsi:type=\"xsd:int\">2</count>"
                                       "<note xsi:type=\"xsd:string\"/></t>"),
                              std::string::npos)
                        << xml;
                }
                // Every case without a block and with more than one item contains a null, which
                // must be written with xsi:nil.
                if (!c.block && c.items.size() > 1) {
                    EXPECT_TRUE(xml.find("xsi:nil=\"true\"/>") != std::string::npos) << xml;
                }
            }
        }
    }
    easysoap::XMLComposer::SetAddWhiteSpace(false);
}

} // namespace
} // namespace kf::soap
