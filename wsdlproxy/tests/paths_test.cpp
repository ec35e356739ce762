/*
 * Checks how ResolveLocation classifies an import location given the importing document, and which
 * path it yields for a local file. Relative names and file: URIs without an authority resolve
 * against the importer's folder, with dot segments folded and percent escapes decoded. Other
 * schemes and file URIs naming a server are remote. Bad escapes, an escaped NUL, a host with no
 * path and an empty location are invalid. An absolute file URI is checked separately for each
 * platform.
 */
#include <gtest/gtest.h>

#include "kf/wsdl/paths.h"

namespace kf::wsdl {
namespace {

TEST(ResolveLocation, LocalFilesAgainstTheImporterOthersRemote) {
    struct Case {
        std::u16string_view location;
        LocationKind kind;
        std::string path; // for Local
    } cases[] = {
        {u"types.xsd", LocationKind::Local, "wsdl/main/types.xsd"},
        {u"../shared/a b.xsd", LocationKind::Local, "wsdl/shared/a b.xsd"},
        {u"sub/%41%20b.xsd", LocationKind::Local, "wsdl/main/sub/A b.xsd"},
        {u"file:types.xsd", LocationKind::Local, "wsdl/main/types.xsd"},
        {u"FILE:./x/../types.xsd", LocationKind::Local, "wsdl/main/types.xsd"},
        {u"http://example.com/a.xsd", LocationKind::Remote, ""},
        {u"https://example.com/a.xsd", LocationKind::Remote, ""},
        {u"urn:x-schemas:a", LocationKind::Remote, ""},
        {u"file://server/share/a.xsd", LocationKind::Remote, ""},
        {u"bad%zz.xsd", LocationKind::Invalid, ""},
        {u"bad%00.xsd", LocationKind::Invalid, ""},
        {u"file://localhost", LocationKind::Invalid, ""},
        {u"", LocationKind::Invalid, ""},
    };
    for (const Case& c : cases) {
        std::string path;
        // The importer is wsdl/main/service.wsdl, so "../shared/a b.xsd" climbs from wsdl/main to
        // wsdl/shared/a b.xsd.
        EXPECT_EQ(ResolveLocation("wsdl/main/service.wsdl", c.location, path), c.kind)
            << PathToUtf8(std::u16string(c.location));
        // The path is compared only for Local results.
        if (c.kind == LocationKind::Local) {
            EXPECT_EQ(path, c.path);
        }
    }
    // An absolute file URI names the file itself.
    std::string path;
#ifdef _WIN32
    ASSERT_EQ(ResolveLocation("wsdl/main.wsdl", u"file:///C:/schemas/a.xsd", path),
              LocationKind::Local);
    EXPECT_EQ(path, "C:/schemas/a.xsd");
#else
    ASSERT_EQ(ResolveLocation("wsdl/main.wsdl", u"file://localhost/srv/schemas/a.xsd", path),
              LocationKind::Local);
    EXPECT_EQ(path, "/srv/schemas/a.xsd");
#endif
}

} // namespace
} // namespace kf::wsdl
