/*
 * Tests the XML-content checks. FindNonXmlCharacter reports the first code unit that XML 1.0
 * cannot carry. RefuseNonXmlCharacters turns such a find into a NonXmlCharacter exception.
 * RequireSimpleValue refuses an element that holds a structure or an array where a simple type is
 * expected.
 */
#include <gtest/gtest.h>

#include "kf/easysoap/xmlcomposer.h"
#include "kf/soap/xmlcontent.h"

namespace kf::soap {
namespace {

using easysoap::SOAPParameter;
using easysoap::SOAPQName;

TEST(XmlContent, CharactersXmlCannotCarryAreFound) {
    struct Case {
        std::u16string text;
        // Empty for a clean text, otherwise the offending code unit; a lone surrogate is reported
        // as itself.
        std::optional<char32_t> found;
    };
    const Case cases[] = {
        {u"", std::nullopt},
        {u"tab\t line\n return\r", std::nullopt},
        {u"\xFFFD \xD7FF \xE000 \xFFFD", std::nullopt},
        {u"pair \xD83D\xDE00 beyond the basic plane", std::nullopt},
        {u"a\x01", 0x01},
        {u"\x08", 0x08},
        {u"x\x0B", 0x0B},
        {u"\x0C", 0x0C},
        {u"\x0E", 0x0E},
        {u"ok \x1F", 0x1F},
        {u"\xFFFE", 0xFFFE},
        {u"\xFFFF", 0xFFFF},
        {u"high at the end \xD800", 0xD800},
        {u"high then text \xDBFF!", 0xDBFF},
        {u"low alone \xDC00", 0xDC00},
        {u"two highs \xD83D\xD83D\xDE00", 0xD83D},
    };
    for (const Case& c : cases) {
        // Only the text's length labels a failing case.
        EXPECT_EQ(FindNonXmlCharacter(c.text), c.found) << c.text.size();
    }
    try {
        RefuseNonXmlCharacters(u"bell \x07");
        // Reached only when no exception was thrown.
        ADD_FAILURE() << "no exception";
    } catch (const NonXmlCharacter& e) {
        // The message names the code point in U+ form and says the request was not sent.
        EXPECT_STREQ(e.what(), "holds U+0007, a character XML 1.0 cannot carry; nothing was sent");
    }
}

// The message RequireSimpleValue throws for the element, or "accepted" when it returns normally.
std::string Refusal(const SOAPParameter& element) {
    try {
        RequireSimpleValue(element, u"xsd:string");
    } catch (const easysoap::SOAPException& e) {
        return e.what();
    }
    return "accepted";
}

TEST(XmlContent, CompoundAnswersAreNotReadAsSimpleValues) {
    SOAPParameter text("r");
    text.SetValue("plain");
    EXPECT_EQ(Refusal(text), "accepted");

    SOAPParameter structure("r");
    structure.AddParameter("a").SetValue("1");
    // A child element alone makes the element a structure; no xsi:type is needed for that.
    EXPECT_EQ(Refusal(structure), "Expected xsd:string for element 'r' but received a structure");
    // Once an xsi:type attribute is present, its local name is added in parentheses.
    structure.AddAttribute(SOAPQName("type", easysoap::kXsiNs)).Set("SOAPStruct", "urn:q");
    EXPECT_EQ(Refusal(structure),
              "Expected xsd:string for element 'r' but received a structure (SOAPStruct)");

    SOAPParameter empty("r"); // an array without items still is no string
    // The SOAP-encoding arrayType attribute alone makes an array; its value, zero items included,
    // appears in parentheses.
    empty.AddAttribute(SOAPQName("arrayType", easysoap::kSoapEncNs))
        .Set("string[0]", "http://www.w3.org/2001/XMLSchema");
    EXPECT_EQ(Refusal(empty),
              "Expected xsd:string for element 'r' but received an array (string[0])");
}

} // namespace
} // namespace kf::soap
