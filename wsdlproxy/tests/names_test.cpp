// Names made from XML names: whatever the document calls a thing, the script name passes the
// name rule and stays clear of the words of its kind.
#include "kf/wsdl/names.h"

#include <gtest/gtest.h>

#include <string>

#include "kf/support/namerule.h"

namespace kf::wsdl {
namespace {

TEST(Names, EveryMadeNamePassesTheNameRule) {
    const std::u16string xmlNames[] = {
        u"Order",        u"9lives", u"_private", u"caf\u00e9", u"\u540d\u524d",
        u"a.b-c",        u"",       u"select",   u"Integer",   std::u16string(60, u'x'),
        u"x\U0001D400y",
    };
    for (const NameKind kind :
         {NameKind::Class, NameKind::Member, NameKind::Parameter, NameKind::Key}) {
        for (const std::u16string& xmlName : xmlNames) {
            const std::string name = LegalName(xmlName, kind, "");
            EXPECT_TRUE(support::IsLegalName(std::u16string(name.begin(), name.end())))
                << name << " (kind " << static_cast<int>(kind) << ")";
        }
    }
}

} // namespace
} // namespace kf::wsdl
