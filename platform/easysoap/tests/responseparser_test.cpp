#include <gtest/gtest.h>

#include "kf/easysoap/responseparser.h"
#include "kf/easysoap/soapexception.h"
#include "kf/easysoap/xmlcomposer.h"
#include "loopbackserver.h"
#include "sameresult.h"

namespace kf::easysoap {
namespace {

using soaptest::Envelope;

std::string Nested(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i)
        s += "<a>";
    for (int i = 0; i < depth; ++i)
        s += "</a>";
    return s;
}

// Little-endian with a byte order mark, for ASCII text.
std::string Utf16(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

TEST(ResponseParser, BuildsTheParameterTree) {
    const SOAPResponse r = ParseResponse(Envelope(
        "<m:GetQuoteResponse xmlns:m=\"urn:q\">"
        "<Result xsi:type=\"xsd:string\">12 &amp; 5 \xc3\xa9</Result>"
        "<price xsi:nil=\"true\"/>"
        "<list enc:arrayType=\"xsd:int[2]\"><item>1</item><item><![CDATA[2]]></item></list>"
        "</m:GetQuoteResponse>"));
    const SOAPParameter& m = r.GetMethod();
    EXPECT_EQ(m.GetName(), SOAPQName("GetQuoteResponse", "urn:q"));
    EXPECT_EQ(m.GetParameter("Result").GetString(), "12 & 5 \xc3\xa9");
    EXPECT_EQ(*m.GetParameter("Result").GetAttribute(SOAPQName("type", kXsiNs)),
              SOAPQName("string", kXsdNs));
    EXPECT_TRUE(m.GetParameter("price").IsNull());
    const SOAPParameter& list = m.GetParameter("list");
    EXPECT_EQ(*list.GetAttribute(SOAPQName("arrayType", kSoapEncNs)), SOAPQName("int[2]", kXsdNs));
    ASSERT_EQ(list.GetArray().size(), 2u);
    EXPECT_EQ(list.GetArray()[1]->GetString(), "2");
    EXPECT_EQ(&r.GetReturnValue(), &m.GetParameter("Result"));
}

TEST(ResponseParser, ResolvesMultiRefReferences) {
    const SOAPResponse r = ParseResponse(Envelope(
        "<m:R xmlns:m=\"urn:q\"><return href=\"#id0\"/><other href=\"#id0\"/></m:R>"
        "<multiRef id=\"id0\" xsi:type=\"m:Pt\" xmlns:m=\"urn:q\"><x href=\"#id1\"/><y>2</y>"
        "</multiRef><multiRef id=\"id1\">1</multiRef>"));
    const SOAPParameter& ret = r.GetMethod().GetParameter("return");
    EXPECT_EQ(ret.GetParameter("x").GetString(), "1");
    EXPECT_EQ(ret.GetParameter("y").GetString(), "2");
    EXPECT_EQ(*ret.GetAttribute(SOAPQName("type", kXsiNs)), SOAPQName("Pt", "urn:q"));
    EXPECT_EQ(r.GetMethod().GetParameter("other").GetParameter("x").GetString(), "1");
}

TEST(ResponseParser, ReferenceIntoItsOwnChildrenKeepsTheTarget) {
    const SOAPResponse r =
        ParseResponse(Envelope("<m:R xmlns:m=\"urn:q\"><a href=\"#b\"><b id=\"b\">"
                               "<v>1</v></b></a><c href=\"#b\"/></m:R>"));
    EXPECT_EQ(r.GetMethod().GetParameter("a").GetParameter("v").GetString(), "1");
    EXPECT_EQ(r.GetMethod().GetParameter("c").GetParameter("v").GetString(), "1");
}

TEST(ResponseParser, FaultCarriesTaggedSections) {
    try {
        ParseResponse(soaptest::FaultEnvelope("soap:Server", "Boom", "line 7"));
        FAIL();
    } catch (const SOAPFaultException& e) {
        EXPECT_STREQ(e.what(),
                     "<kfsp_fcode>soap:Server</kfsp_fcode><kfsp_fstring>Boom</kfsp_fstring>"
                     "<kfsp_fdetailmessage>line 7</kfsp_fdetailmessage>");
    }
}

TEST(ResponseParser, RefusesWhatIsNotASafeSoapEnvelope) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "empty answer"},
        {"<html><body>oops</body></html>", "not a SOAP 1.1 envelope"},
        {"this is not xml", "not well-formed XML"},
        {Envelope("<m:R xmlns:m=\"urn:q\">").substr(0, 120), "not well-formed XML"},
        {"<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
         "<x>&e;</x>",
         "DOCTYPE is not allowed"},
        {"<e:Envelope xmlns:e=\"urn:wrong\"><e:Body/></e:Envelope>", "not a SOAP 1.1 envelope"},
        {"<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"/>", "has no Body"},
        {Envelope("<R><a href=\"#nowhere\"/></R>"), "no element with id 'nowhere'"},
        {Envelope("<R><a href=\"#c\"/></R><c id=\"c\"><d href=\"#c\"/></c>"),
         "circular href reference"},
        {Envelope(Nested(300)), "nested too deeply"},
        // The byte search for a DOCTYPE cannot see one in UTF-16; its entities stay unknown.
        {Utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?><!DOCTYPE e [<!ENTITY x \"y\">]>" +
               Envelope("<R><a>&x;</a></R>").substr(39)),
         "Invalid response"},
    };
    for (const auto& [text, message] : cases) {
        try {
            ParseResponse(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const SOAPFaultException&) {
            ADD_FAILURE() << "fault for: " << text;
        } catch (const SOAPException& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

TEST(ResponseParser, ManyCharacterReferencesAreText) {
    std::string text, expected;
    for (int i = 0; i < 2000; ++i) {
        text += "&amp;&#233;&lt;";
        expected += "&\xC3\xA9<";
    }
    const SOAPResponse r = ParseResponse(Envelope("<R><a>" + text + "</a></R>"));
    EXPECT_EQ(r.GetMethod().GetParameter("a").GetString(), expected);
}

TEST(ResponseParser, EmptyBodyGivesAnEmptyMethod) {
    const SOAPResponse r = ParseResponse(Envelope(""));
    EXPECT_TRUE(r.GetMethod().GetArray().empty());
    EXPECT_THROW((void)r.GetMethod().GetParameter("x"), SOAPException);
}

// n attributes a0="0" ... on one element.
std::string ManyAttributes(int n, const std::string& name = "a") {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += " " + name + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    return s;
}

// The answer in UTF-16 (little-endian, with a byte order mark), its declaration naming that.
std::string AsUtf16(const std::string& answer) {
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    if (answer.starts_with(declaration))
        return Utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" +
                     answer.substr(declaration.size()));
    return Utf16(answer);
}

// Where the first byte 0xFF of the text stands: "(line 2, column 395)".
std::string PlaceOfFF(const std::string& text) {
    const std::size_t at = text.find('\xFF');
    const std::size_t lineStart = text.rfind('\n', at);
    return "(line 2, column " + std::to_string(at - lineStart) + ")";
}

// Answers are read in memory (small ones with pugixml, larger ones in place), anything the
// in-memory readers cannot vouch for goes to the streaming path; either way the result is the
// streaming path's.
TEST(ResponseParser, AllPathsGiveTheSameTreeOrTheSameRefusal) {
    const std::string answer = "<m:R xmlns:m=\"urn:q\"><r xsi:type=\"xsd:string\">a</r></m:R>";
    const auto returning = [](const std::string& attributes, const std::string& content = "a") {
        return Envelope("<m:R xmlns:m=\"urn:q\"><r" + attributes + ">" + content + "</r></m:R>");
    };
    const std::string badByte = returning("", std::string(391, 'a') + "\xFF");
    const std::string farBadByte = returning("", std::string(69'891, 'a') + "\xFF");
    struct Case {
        std::string text;
        bool small; // read by the in-memory paths, not left to the streaming one
        // What every path gives, where it matters: the text of <r>, or a part of the refusal
        // ("refused: ..."); and whether the same answer in UTF-16 gives it too.
        std::string expect = {};
        bool utf16 = false;
    } cases[] = {
        // Many attributes are read (and refused past the limit) alike everywhere.
        {returning(ManyAttributes(9'000)), true, "a", true},
        {returning(ManyAttributes(9'000) + " a17=\"x\""), false, "refused: not well-formed XML"},
        {returning(ManyAttributes(10'001)), true,
         "refused: an element has more than 10000 attributes", true},
        {returning(ManyAttributes(5'000, "xmlns:p") + ManyAttributes(5'000, "p4999:b")), true, "a",
         true},
        // "<!DOCTYPE" that is no document type declaration.
        {returning("", "<![CDATA[<!DOCTYPE html><p>page</p>]]>"), false,
         "<!DOCTYPE html><p>page</p>", true},
        {returning("", "<!-- <!DOCTYPE x> -->a"), false, "a", true},
        {returning("", "<?pi <!DOCTYPE x>?>a"), false, "a", true},
        {"<!-- <!DOCTYPE x> --><?pi <!DOCTYPE?>" + Envelope(answer).substr(39), false, "a", true},
        {returning("", "&lt;!DOCTYPE html&gt;"), true, "<!DOCTYPE html>", true},
        // A document type declaration in the prolog, in any encoding.
        {"<?xml version=\"1.0\"?>\n<!-- x --><!DOCTYPE e [<!ENTITY x \"y\">]>" +
             returning("", "&x;").substr(39),
         true, "refused: DOCTYPE is not allowed", true},
        {"<!DOCTYPE e>" + Envelope(answer).substr(39), true, "refused: DOCTYPE is not allowed",
         true},
        // Names reserved for xml and xmlns, and a byte order mark the declaration contradicts.
        {returning(" xmlns:p=\"http://www.w3.org/2000/xmlns/\""), false,
         "refused: the prefix 'p' is bound to the reserved namespace name "
         "http://www.w3.org/2000/xmlns/",
         true},
        {returning(" xmlns:p=\"http://www.w3.org/XML/1998/namespace\""), false,
         "refused: the prefix 'p' is bound to the reserved namespace name "
         "http://www.w3.org/XML/1998/namespace",
         true},
        {returning(" xmlns:xml=\"http://www.w3.org/XML/1998/namespace\" xml:lang=\"en\""), false,
         "a", true},
        {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + Envelope(answer).substr(38),
         true, "refused: a UTF-8 byte order mark before a declaration of the encoding 'UTF-16'"},
        // An item of an array that is a structure: the same tree everywhere (its decoding refuses
        // it).
        {Envelope("<m:R xmlns:m=\"urn:q\"><r enc:arrayType=\"xsd:string[2]\"><item>a</item>"
                  "<item><y>z</y></item></r></m:R>"),
         true},
        // A byte that is not UTF-8: its own line and column, the byte in hex.
        {badByte, false,
         "refused: not well-formed XML " + PlaceOfFF(badByte) + ": the byte 0xFF is not UTF-8"},
        {farBadByte, false,
         "refused: not well-formed XML " + PlaceOfFF(farBadByte) + ": the byte 0xFF is not UTF-8"},
        {returning("", "\r\n\xC3\xA9\xC3"), false,
         "refused: not well-formed XML (line 3, column 2): the byte 0xC3 is not UTF-8"},

        {Envelope(answer), true},
        {"\xEF\xBB\xBF" + Envelope(answer), true},
        {Envelope("<m:R xmlns:m=\"urn:q\" a=\"x&#10;y\tz\r\nw\"><r>1\r\n2&#xDF;&lt;</r>"
                  "<r xsi:nil=\"1\"/><q:r xmlns:q=\"urn:q\" xmlns=\"urn:d\"><s/> </q:r></m:R>"),
         true},
        {Envelope("<m:R xmlns:m=\"urn:q\"><return href=\"#i\"/></m:R><x id=\"i\">7</x>"), true},
        // Names that recur, more of them than are kept resolved, with a prefix bound anew from
        // one element to the next: each name in the namespace its element sees.
        {Envelope("<m:R xmlns:m=\"urn:q\"><r>a</r><s><p:a xmlns:p=\"urn:1\"><p:b/><n0/><n1/><n2/>"
                  "<n3/><n4/><n5/><n6/><n7/><n8/><p:b/></p:a><p:a xmlns:p=\"urn:2\"><p:b/></p:a>"
                  "<p:b xmlns:p=\"urn:3\"/><p:a xmlns:p=\"urn:2\"><p:b/></p:a></s></m:R>"),
         true, "a"},
        {soaptest::FaultEnvelope("soap:Server", "refused", "why"), true},
        {Envelope("<m:R xmlns:m=\"urn:q\"><r>" + Nested(205) + "</r></m:R>"), true},
        {"<x/>", true},
        {Envelope("<r a=\"1\" a=\"2\"/>"), false},
        {Envelope("<r xmlns:p=\"urn:a\" xmlns:q=\"urn:a\" p:a=\"1\" q:a=\"2\"/>"), false},
        {Envelope("<p:r/>"), false},
        {Envelope("<r p:a=\"1\"/>"), false},
        {Envelope("<r>&unknown;</r>"), false},
        {Envelope("<r>&#1;</r>"), false},
        {Envelope("<r a=\"<\"/>"), false},
        {Envelope("<r>]]></r>"), false},
        {Envelope("<r><!-- note --></r>"), false},
        {Envelope("<r><![CDATA[x]]></r>"), false},
        {Envelope("<r>\xC3</r>"), false},
        {Envelope("<r>\x01</r>"), false},
        {Envelope("<caf\xC3\xA9/>"), false},
        {Envelope(answer) + "<second/>", false},
        {Envelope(answer) + "text", false},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + Envelope("<r>\xE9</r>"), false},
        {"<?xml version=\"1.1\"?>" + Envelope(answer), false},
        {Utf16(Envelope(answer)), false},
        {Envelope("<r>"), false},
        {Envelope("<r></s>"), false},
        {Envelope("<r><s></r></s>"), false},
        {Envelope("<r a=\"1\"b=\"2\"/>"), false},
        {Envelope("<r>a\rb</r>") + "\r\n", true},
        {"<html><p>" + Envelope(answer) + "</html>", false}, // refused by the builder, then a
                                                             // mismatched tag
        {"<html><!-- x --></html>", false},
        {"<!DOCTYPE x [<!ENTITY e \"e\">]>" + Envelope(answer), true},
    };
    // What a result says: the text of <r>, or "refused: " and the refusal.
    const auto outcome = [](const soaptest::ParseResult& r) -> std::string {
        if (!r.response)
            return "refused: " + r.refusal;
        const SOAPParameter* p = r.response->GetMethod().FindParameter("r");
        return p ? p->GetString() : "(no r)";
    };
    const auto matches = [](const std::string& outcome, const std::string& expect) {
        if (!expect.starts_with("refused: "))
            return outcome == expect;
        return outcome.starts_with("refused: ") &&
               outcome.find(expect.substr(9)) != std::string::npos;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 300));
        const auto streaming = soaptest::Parse(c.text, soaptest::Path::Streaming);
        for (const auto path : {soaptest::Path::Small, soaptest::Path::Large}) {
            const auto inMemory = soaptest::Parse(c.text, path);
            EXPECT_EQ(inMemory.has_value(), c.small);
            if (inMemory) {
                EXPECT_TRUE(soaptest::SameResult(*inMemory, *streaming))
                    << "in memory: " << inMemory->refusal << "\nstreaming: " << streaming->refusal;
            }
        }
        if (c.expect.empty())
            continue;
        EXPECT_TRUE(matches(outcome(*streaming), c.expect)) << outcome(*streaming);
        if (c.utf16) {
            const auto utf16 = soaptest::Parse(AsUtf16(c.text), soaptest::Path::Streaming);
            EXPECT_TRUE(matches(outcome(*utf16), c.expect)) << "UTF-16: " << outcome(*utf16);
        }
    }
}

// An answer above the small-answer limit is read in place, in one pass; its tree is the
// streaming path's, texts and attribute values with references and line ends included.
TEST(ResponseParser, LargeAnswersAreReadInPlace) {
    std::string items;
    for (int i = 0; i < 6000; ++i) {
        items += "<item>" + std::to_string(i) + "</item>\r\n";
        if (i % 1000 == 0) {
            items += "<item a=\"x&amp;\r\ny\" xsi:type=\"xsd:string\">a &lt;&#x10000; b\r"
                     "</item><item xsi:nil=\"true\"/><item><id>1</id><n>\xC3\xA9</n></item>";
        }
    }
    const std::string text = Envelope("<m:R xmlns:m=\"urn:q\"><list enc:arrayType=\"xsd:int[6]\">" +
                                      items + "</list></m:R>");
    ASSERT_GT(text.size(), kSmallResponseBytes);
    ASSERT_TRUE(ParseLargeResponse(text).has_value());
    const SOAPResponse streaming = ParseStreamingResponse(text);
    const SOAPResponse r = ParseResponse(text);
    EXPECT_TRUE(soaptest::SameTree(r.GetMethod(), streaming.GetMethod()));
    const SOAPParameter& first = *r.GetMethod().GetParameter("list").GetArray()[1];
    EXPECT_EQ(first.GetString(), "a <\xF0\x90\x80\x80 b\n");
    EXPECT_EQ(first.GetAttribute(SOAPQName("a"))->name, "x& y");
}

// The tree in short: name=text, name~ for nil, name{children}; in full, also name@ns and
// (key=value;...), so that a record made from a block shows everything that sets it apart from
// its neighbours.
std::string Describe(const SOAPParameter& p, bool full) {
    std::string s = p.GetName().name;
    if (full && !p.GetName().ns.empty())
        s += "@" + p.GetName().ns;
    if (full && !p.GetAttributes().empty()) {
        s += "(";
        for (const auto& [k, v] : p.GetAttributes())
            s += k.name + "=" + v.name + ";";
        s += ")";
    }
    if (p.IsNull())
        return s + "~";
    if (!p.IsStruct())
        return s + "=" + p.GetString();
    s += "{";
    for (const auto& c : p.GetArray())
        s += Describe(*c, full) + (c == p.GetArray().back() ? "" : ",");
    return s + "}";
}

std::string Shape(const SOAPParameter& p) {
    return Describe(p, false);
}

// Plain items (a text, no attribute, no child, one name) are kept as a block of texts; any
// other child, before or after, keeps the elements and their order as written.
TEST(ResponseParser, PlainItemsAreKeptAsOneBlock) {
    const struct {
        std::string body, shape;
        bool block;
    } cases[] = {
        {"<i>1</i><i>2</i><i> 3 </i><i/>", "a{i=1,i=2,i= 3 ,i=}", true},
        {"<i>1</i><i>2</i><i x=\"y\">3</i><i>4</i>", "a{i=1,i=2,i=3,i=4}", false},
        {"<i>1</i><i>2</i><i>x<j>5</j>y</i><i>4</i>", "a{i=1,i=2,i{j=5},i=4}", false},
        {"<i>1</i><i>2</i><i xsi:nil=\"true\"/>", "a{i=1,i=2,i~}", false},
        {"<i>1</i><i>2</i><k>3</k><i>4</i>", "a{i=1,i=2,k=3,i=4}", false},
        {"<i><j>1</j></i><i>2</i><i>3</i>", "a{i{j=1},i=2,i=3}", false},
        {"<s><id>1</id><n>x</n></s><s><id>2</id><n>y</n></s>", "a{s{id=1,n=x},s{id=2,n=y}}", false},
        {"<i>1</i>", "a{i=1}", false},
        {"<i>&lt;1&gt;</i><i>\xC3\xA9</i>", "a{i=<1>,i=\xC3\xA9}", true},
    };
    for (const auto& c : cases) {
        const SOAPResponse r =
            ParseResponse(Envelope("<m:R xmlns:m=\"urn:q\"><a>" + c.body +
                                   "</a><b href=\"#t\"/></m:R><t id=\"t\">" + c.body + "</t>"));
        const SOAPParameter& a = r.GetMethod().GetParameter("a");
        EXPECT_EQ(a.HasItemBlock(), c.block) << c.body;
        const SOAPParameter counted(a);
        EXPECT_EQ(a.ItemCount(), counted.GetArray().size()) << c.body;
        // A copy and a referenced copy read the same; the block is made into elements.
        const SOAPParameter copy(a);
        EXPECT_EQ(Shape(copy), c.shape);
        EXPECT_EQ(Shape(a), c.shape);
        EXPECT_FALSE(a.HasItemBlock());
        EXPECT_EQ(Shape(r.GetMethod().GetParameter("b")), "b" + c.shape.substr(1));
    }
}

TEST(ResponseParser, ItemBlockTextsAndChanges) {
    const SOAPResponse r = ParseResponse(
        Envelope("<R><a><i>1</i><i></i><i>" + std::string(300, 'x') + "</i></a></R>"));
    SOAPParameter a = r.GetMethod().GetParameter("a");
    ASSERT_TRUE(a.HasItemBlock());
    EXPECT_EQ(a.GetString(), "");
    std::vector<std::string> texts;
    a.ForEachItemText([&](std::string_view t) { texts.emplace_back(t); });
    EXPECT_EQ(texts, (std::vector<std::string>{"1", "", std::string(300, 'x')}));
    SOAPParameter b = a;
    b.AddParameter("i").SetValue("4");
    EXPECT_EQ(Shape(b), "a{i=1,i=,i=" + std::string(300, 'x') + ",i=4}");
    b = a;
    b.SetNull(true);
    EXPECT_TRUE(b.IsNull());
    EXPECT_EQ(b.ItemCount(), 0u);
    EXPECT_EQ(b.GetString(), "");
}

std::string Full(const SOAPParameter& p) {
    return Describe(p, true);
}

// Records (no attribute, fields that are plain items of the same names in the same order) are
// kept as one block of field texts; whatever does not fit, at any field of any record, keeps
// the elements as written, and the records before it read as ever.
TEST(ResponseParser, RecordsAreKeptAsOneBlock) {
    const std::string r1 = "<s><id>1</id><n>x</n></s>", r2 = "<s><id>2</id><n>y</n></s>";
    const std::string rs = r1 + r2;
    const std::string tree = "s{id=1,n=x},s{id=2,n=y}";
    const struct {
        std::string body, shape;
        std::size_t fields; // of the block of records; 0 for elements
    } cases[] = {
        {rs + "<s><id>3</id><n></n></s><s><id/><n>&lt;</n></s>",
         "a{" + tree + ",s{id=3,n=},s{id=,n=<}}", 2},
        {"<s> <id>1</id> <n>x</n> </s><s>\n<id>2</id><n>y</n>\n</s>", "a{" + tree + "}", 2},
        {r1, "a{s{id=1,n=x}}", 0},
        {r1 + "<s><id>2</id></s>" + r2, "a{s{id=1,n=x},s{id=2},s{id=2,n=y}}", 0},
        {rs + "<s><id>3</id><m>z</m></s>" + r2, "a{" + tree + ",s{id=3,m=z},s{id=2,n=y}}", 0},
        {rs + "<s><id>3</id><n>z</n><q/></s>", "a{" + tree + ",s{id=3,n=z,q=}}", 0},
        {rs + "<s><n>z</n><id>3</id></s>", "a{" + tree + ",s{n=z,id=3}}", 0},
        {rs + "<s/><s>t</s>" + r1, "a{" + tree + ",s=,s=t,s{id=1,n=x}}", 0},
        {rs + "<s><id>3</id><n>z<b>1</b>w</n></s>", "a{" + tree + ",s{id=3,n{b=1}}}", 0},
        {rs + "<s><id><b>1</b></id><n>z</n></s>", "a{" + tree + ",s{id{b=1},n=z}}", 0},
        {rs + "<s><id>3</id><n xsi:nil=\"true\"/></s>", "a{" + tree + ",s{id=3,n(nil=true;)~}}", 0},
        {rs + "<s x=\"1\"><id>3</id><n>z</n></s>", "a{" + tree + ",s(x=1;){id=3,n=z}}", 0},
        {rs + "<s><id>3</id><n x=\"1\">z</n></s>", "a{" + tree + ",s{id=3,n(x=1;)=z}}", 0},
        {rs + "<s><id xmlns=\"urn:o\">3</id><n>z</n></s>", "a{" + tree + ",s{id@urn:o=3,n=z}}", 0},
        {rs + "<s><id>3</id><n>z</n></s><k>4</k>", "a{" + tree + ",s{id=3,n=z},k=4}", 0},
        {rs + "<s><id>3</id><id>4</id></s>", "a{" + tree + ",s{id=3,id=4}}", 0},
        {"<s x=\"1\"><id>1</id><n>x</n></s>" + r2, "a{s(x=1;){id=1,n=x},s{id=2,n=y}}", 0},
        {"<s><id>1</id><n x=\"1\">x</n></s>" + r2, "a{s{id=1,n(x=1;)=x},s{id=2,n=y}}", 0},
        {"<s><v>1</v><v>2</v></s><s><v>3</v><v>4</v></s>", "a{s{v=1,v=2},s{v=3,v=4}}", 0},
        {rs + "<s href=\"#r\"/>" + r1, "a{" + tree + ",s{id=7,n=r},s{id=1,n=x}}", 0},
    };
    for (const auto& c : cases) {
        const SOAPResponse r = ParseResponse(Envelope(
            "<m:R xmlns:m=\"urn:q\"><a>" + c.body + "</a><b href=\"#t\"/></m:R><t id=\"t\">" +
            c.body + "</t><r id=\"r\"><id>7</id><n>r</n></r>"));
        const SOAPParameter& a = r.GetMethod().GetParameter("a");
        EXPECT_FALSE(a.HasItemBlock()) << c.body;
        EXPECT_EQ(a.RecordFieldCount(), c.fields) << c.body;
        const SOAPParameter counted(a);
        EXPECT_EQ(a.ItemCount(), counted.GetArray().size()) << c.body;
        const SOAPParameter copy(a);
        EXPECT_EQ(Full(copy), c.shape);
        EXPECT_EQ(Full(a), c.shape);
        EXPECT_EQ(a.RecordFieldCount(), 0u);
        EXPECT_EQ(Full(r.GetMethod().GetParameter("b")), "b" + c.shape.substr(1));
    }
}

// An element that is the target of an id never begins a block: a reference to it reads its
// texts, wherever the elements after it are made.
TEST(ResponseParser, TargetsOfReferencesStayElements) {
    const struct {
        std::string body, ref;
    } cases[] = {
        {"<i id=\"x\">5</i><i>6</i><k/>", "b=5"},
        {"<i>4</i><i id=\"x\">5</i><i>6</i>", "b=5"},
        {"<s id=\"x\"><id>1</id><n>x</n></s><s><id>2</id><n>y</n></s><k/>", "b{id=1,n=x}"},
        {"<s><id id=\"x\">1</id><n>x</n></s><s><id>2</id><n>y</n></s><k/>", "b=1"},
        {"<s><id>1</id><n>x</n></s><s id=\"x\"><id>2</id><n>y</n></s><k/>", "b{id=2,n=y}"},
    };
    for (const auto& c : cases) {
        const SOAPResponse r = ParseResponse(
            Envelope("<m:R xmlns:m=\"urn:q\"><a>" + c.body + "</a><b href=\"#x\"/></m:R>"));
        EXPECT_EQ(Full(r.GetMethod().GetParameter("b")), c.ref) << c.body;
    }
}

TEST(ResponseParser, RecordBlockTextsAndShape) {
    const std::string longText(300, 'x');
    const SOAPResponse r =
        ParseResponse(Envelope("<R><a><s><i>1</i><j>a</j><k/></s><s><i>2</i><j>" + longText +
                               "</j><k>c</k></s><s><i/><j/><k>&amp;</k></s></a></R>"));
    const SOAPParameter& a = r.GetMethod().GetParameter("a");
    ASSERT_EQ(a.RecordFieldCount(), 3u);
    EXPECT_EQ(a.ItemCount(), 3u);
    EXPECT_EQ(a.GetString(), "");
    EXPECT_EQ(Full(*a.RecordShape()), "s{i=,j=,k=}");
    std::vector<std::string> texts;
    a.ForEachRecord([&](const std::string_view* t) {
        texts.push_back(std::string(t[0]) + "|" + std::string(t[1]) + "|" + std::string(t[2]));
    });
    EXPECT_EQ(texts, (std::vector<std::string>{"1|a|", "2|" + longText + "|c", "||&"}));
    SOAPParameter b = a;
    b.AddParameter("s").SetValue("4");
    EXPECT_EQ(Full(b), "a{s{i=1,j=a,k=},s{i=2,j=" + longText + ",k=c},s{i=,j=,k=&},s=4}");
    EXPECT_EQ(a.RecordFieldCount(), 3u);
    b = a;
    b.SetNull(true);
    EXPECT_EQ(b.ItemCount(), 0u);
    EXPECT_EQ(b.RecordFieldCount(), 0u);
}

} // namespace
} // namespace kf::easysoap
