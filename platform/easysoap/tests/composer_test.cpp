/*
 * Checks XMLComposer's envelopes byte for byte, by comparing whole strings or finding fragments in
 * them. Each test builds SOAPMethod trees, or SimpleMethod values, and composes them in rpc or
 * document style, with indentation on or off. Two tests cross-check the faster writers, item
 * blocks and SimpleMethod, against the output of the equivalent element tree. Whitespace is a
 * process-wide switch, so every test that flips it relies on the fixture resetting it. The last
 * two tests cover SOAPMethod's action and SOAPParameter's copying and lookup failures.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kf/easysoap/soapexception.h"
#include "kf/easysoap/xmlcomposer.h"

namespace kf::easysoap {
namespace {

class Composer : public ::testing::Test {
protected:
    // The switch is global to every composition, so each test starts and ends with it off; a
    // failing test that turned it on cannot indent the next test's expected output.
    void SetUp() override { XMLComposer::SetAddWhiteSpace(false); }
    void TearDown() override { XMLComposer::SetAddWhiteSpace(false); }
};

// Gives the parameter the method's namespace, so rpc writes it unqualified, and an xsi:type
// attribute whose value gets the xsd prefix.
SOAPParameter& Add(SOAPMethod& m, const char* name, const char* type, const char* value) {
    SOAPParameter& p = m.AddParameter("");
    p.SetName(name, m.GetName().ns);
    p.AddAttribute(SOAPQName("type", kXsiNs)).Set(type, kXsdNs);
    p.SetValue(value);
    return p;
}

// Prefixes follow first use: the method takes ns1 for urn:quotes and extra takes ns2. The null
// note gets xsi:nil, since it has no nil attribute of its own. The quote in element text stays
// literal, while &, < and > become references.
TEST_F(Composer, RpcEnvelopeDeclaresEachNamespaceOnceOnTheEnvelope) {
    SOAPMethod m("GetQuote", "urn:quotes", "urn:quotes#GetQuote");
    Add(m, "symbol", "string", "A&B <x>");
    SOAPParameter& n = m.AddParameter("");
    n.SetName("note", "urn:quotes");
    n.SetNull(true);
    SOAPParameter& other = m.AddParameter("");
    other.SetName("extra", "urn:other");
    other.AddAttribute(SOAPQName("type", kXsiNs)).Set("T", "urn:quotes");
    other.SetValue("\"q\"");
    EXPECT_EQ(XMLComposer::ComposeEnvelope(m, BindingStyle::Rpc),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
              "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
              " xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\""
              " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
              " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:ns1=\"urn:quotes\""
              " xmlns:ns2=\"urn:other\""
              " SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
              "<SOAP-ENV:Body><ns1:GetQuote>"
              "<symbol xsi:type=\"xsd:string\">A&amp;B &lt;x&gt;</symbol>"
              "<note xsi:nil=\"true\"/>"
              "<ns2:extra xsi:type=\"ns1:T\">\"q\"</ns2:extra>"
              "</ns1:GetQuote></SOAP-ENV:Body></SOAP-ENV:Envelope>");
}

// The document style replaces the method name with the element name in urn:e, which becomes ns1.
// Child a in urn:m is still qualified, as ns2, and no encodingStyle attribute is written.
TEST_F(Composer, DocumentStyleUsesTheElementNameAndQualifiesEveryElement) {
    SOAPMethod m("Op", "urn:m");
    m.SetSoapElementName("OpRequest", "urn:e");
    Add(m, "a", "int", "1");
    const std::string xml = XMLComposer::ComposeEnvelope(m, BindingStyle::Document);
    EXPECT_NE(xml.find("<ns1:OpRequest><ns2:a xsi:type=\"xsd:int\">1</ns2:a></ns1:OpRequest>"),
              std::string::npos)
        << xml;
    EXPECT_EQ(xml.find("encodingStyle"), std::string::npos);

    // With an empty element name the method name stays. No children and no text gives a
    // self-closed tag.
    SOAPMethod plain("Op", "urn:m");
    plain.SetSoapElementName("", "");
    EXPECT_NE(XMLComposer::ComposeEnvelope(plain, BindingStyle::Document).find("<ns1:Op/>"),
              std::string::npos);
}

// Indentation is two spaces per depth, and the envelope ends with a line feed; the padding inside
// the text value is kept.
TEST_F(Composer, WhiteSpaceSwitchIndentsWithoutTouchingValues) {
    SOAPMethod m("Op", "urn:m");
    Add(m, "a", "string", " x ");
    XMLComposer::SetAddWhiteSpace(true);
    const std::string xml = XMLComposer::ComposeEnvelope(m, BindingStyle::Rpc);
    EXPECT_NE(xml.find("\n  <SOAP-ENV:Body>\n    <ns1:Op>\n      <a xsi:type=\"xsd:string\"> x </a>"
                       "\n    </ns1:Op>\n  </SOAP-ENV:Body>\n</SOAP-ENV:Envelope>\n"),
              std::string::npos)
        << xml;
}

// The items are unnamed-namespace children, so they are unqualified; the null item self-closes
// with xsi:nil.
TEST_F(Composer, SoapEncodedArrayCarriesArrayTypeAndItems) {
    SOAPMethod m("Op", "urn:m");
    SOAPParameter& a = m.AddParameter("");
    a.SetName("list", "urn:m");
    a.AddAttribute(SOAPQName("type", kXsiNs)).Set("Array", kSoapEncNs);
    a.AddAttribute(SOAPQName("arrayType", kSoapEncNs)).Set("string[2]", kXsdNs);
    a.SetIsStruct();
    a.AddParameter("item").SetValue("x");
    a.AddParameter("item").SetNull(true);
    EXPECT_NE(XMLComposer::ComposeEnvelope(m, BindingStyle::Rpc)
                  .find("<list xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"xsd:string[2]\">"
                        "<item>x</item><item xsi:nil=\"true\"/></list>"),
              std::string::npos);
}

// Items held as a block of texts are written as the same items held as elements are, in
// both layouts, with references, empty texts and a namespaced item name.
TEST_F(Composer, ItemBlockWritesWhatItsElementsWrite) {
    // The texts cover an empty item (self-closed), references, and quote, tab, CR and LF, which
    // are escaped differently in text than in attributes.
    const std::vector<std::string> texts = {"1", "", "a & <b>", "\"q\"\ttab\r\n", "last"};
    // An empty namespace is unqualified; urn:m is the method's namespace, unqualified in rpc;
    // urn:other needs a declared prefix.
    for (const char* itemNs : {"", "urn:m", "urn:other"}) {
        for (bool whiteSpace : {false, true}) {
            XMLComposer::SetAddWhiteSpace(whiteSpace);
            SOAPMethod elements("Op", "urn:m"), block("Op", "urn:m");
            for (SOAPMethod* m : {&elements, &block}) {
                SOAPParameter& list = m->AddParameter("");
                list.SetName("list", "urn:m");
                list.AddAttribute(SOAPQName("arrayType", kSoapEncNs)).Set("string[5]", kXsdNs);
                SOAPParameter& first = list.AddParameter("");
                first.SetName("item", itemNs);
                first.SetValue(texts[0]);
                for (std::size_t i = 1; i < texts.size(); ++i) {
                    if (m == &block) {
                        list.AppendItemText(first, texts[i]);
                    } else {
                        SOAPParameter& item = list.AddParameter("");
                        item.SetName("item", itemNs);
                        item.SetValue(texts[i]);
                    }
                }
            }
            ASSERT_TRUE(block.GetParameter("list").HasItemBlock());
            EXPECT_EQ(XMLComposer::ComposeEnvelope(block, BindingStyle::Rpc),
                      XMLComposer::ComposeEnvelope(elements, BindingStyle::Rpc))
                << itemNs << " " << whiteSpace;
            // Composing must read the block in place rather than expand it into child elements.
            EXPECT_TRUE(block.GetParameter("list").HasItemBlock()) << "written without elements";
        }
    }
}

// A request of simple values is written without a tree; its bytes must be the tree's.
TEST_F(Composer, SimpleMethodWritesWhatTheEquivalentTreeWrites) {
    struct Param {
        const char* name;
        const char* type;
        const char* typeNs;
        const char* text; // nullptr: nil
    };
    struct Case {
        const char* method;
        const char* ns;
        const char* element;
        const char* elementNs;
        std::vector<Param> params;
    };
    const std::vector<Case> cases = {
        {"Echo",
         "urn:bench",
         "",
         "",
         {{"s", "string", kXsdNs, "hello"}, {"t", "int", kXsdNs, "4"}}},
        {"Op", "urn:m", "", "", {}},
        {"Op", "", "", "", {{"a", "string", kXsdNs, "A&B <x> \"q\"\r\n\t"}}},
        {"Op", "urn:m", "", "", {{"n", "string", kXsdNs, nullptr}, {"e", "string", kXsdNs, ""}}},
        {"Op",
         "urn:m",
         "OpRequest",
         "urn:e",
         {{"a", "T", "urn:types", "1"},
          {"b", "U&<", "", "2"},
          {"c", "base64Binary", kSoapEncNs, "AA=="}}},
        {"Op",
         "urn:m",
         "OpRequest",
         "",
         {{"a", "int", kXsdNs, "1"}, {"n", "int", kXsdNs, nullptr}}},
    };
    // One output string is reused for all calls: the head assigns rather than appends, so each
    // envelope replaces the previous one.
    std::string flat;
    for (const bool whiteSpace : {false, true}) {
        XMLComposer::SetAddWhiteSpace(whiteSpace);
        for (const Case& c : cases) {
            // Only Document selects the document layout, so Default must match rpc, as the tree
            // writer also treats it.
            for (const BindingStyle style :
                 {BindingStyle::Rpc, BindingStyle::Document, BindingStyle::Default}) {
                SOAPMethod tree(c.method, c.ns, "urn:a");
                tree.SetSoapElementName(c.element, c.elementNs);
                SimpleMethod simple;
                simple.name.Set(c.method, c.ns);
                simple.soapElementName.Set(c.element, c.elementNs);
                // A longer earlier call leaves parameters that only keep their storage.
                simple.parameters.resize(c.params.size() + 2, {"stale", "int", "urn:stale", "9"});
                for (const Param& p : c.params) {
                    SOAPParameter& e = tree.AddParameter("");
                    e.SetName(p.name, tree.GetName().ns);
                    SimpleParameter& s = simple.parameters[simple.count++];
                    s.name = p.name;
                    // A nil parameter gets neither a type nor a text; the tree gets SetNull and no
                    // xsi:type, mirroring it.
                    s.null = p.text == nullptr;
                    if (s.null) {
                        e.SetNull(true);
                        continue;
                    }
                    e.AddAttribute(SOAPQName("type", kXsiNs)).Set(p.type, p.typeNs);
                    e.SetValue(p.text);
                    s.typeName = p.type;
                    s.typeNs = p.typeNs;
                    s.text = p.text;
                }
                XMLComposer::ComposeEnvelope(simple, style, flat);
                EXPECT_EQ(flat, XMLComposer::ComposeEnvelope(tree, style))
                    << c.method << " " << int(style) << " " << whiteSpace;
            }
        }
    }
}

TEST(SoapMethod, ActionIsAbsentEmptyOrGiven) {
    EXPECT_FALSE(SOAPMethod("m", "n", nullptr).GetSoapAction());
    EXPECT_EQ(SOAPMethod("m", "n", "").GetSoapAction().value(), "");
    EXPECT_EQ(SOAPMethod("m", "n", "urn:a#").GetSoapAction().value(), "urn:a#");
    // The trailing flag appends the method name to the action, giving urn:a#m; a null action
    // leaves it absent, while an empty one is present.
    EXPECT_EQ(SOAPMethod("m", "n", "urn:a#", true).GetSoapAction().value(), "urn:a#m");
}

TEST(SoapParameter, CopiesAreDeepAndLookupsFail) {
    SOAPParameter p("root");
    p.AddParameter("a").AddParameter("b").SetValue("1");
    SOAPParameter copy = p;
    // Changing the original after the copy must not reach the copy's nested value.
    p.GetParameter("a").GetParameter("b").SetValue("2");
    EXPECT_EQ(copy.GetParameter("a").GetParameter("b").GetString(), "1");
    try {
        (void)copy.GetParameter("missing");
        FAIL();
    } catch (const SOAPException& e) {
        // A missing name throws SOAPException, and its message names what was looked up.
        EXPECT_STREQ(e.what(), "Could not find element by name: missing");
    }
    // Clearing the value also drops every child.
    copy.ClearValue();
    EXPECT_TRUE(copy.GetArray().empty());
}

} // namespace
} // namespace kf::easysoap
