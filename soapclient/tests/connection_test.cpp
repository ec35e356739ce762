/*
 * Exercises the connection object's text parsers and URL builders through their visible results.
 * SetOptions and SetProxyServerOptions return 0 when the whole text is accepted and 50 otherwise,
 * and Settings() shows what was applied. Pairs are applied as they are read, so a text that fails
 * partway can leave earlier values in place. ParseProxyAddress, EndpointWithCredentials and
 * ProxyServerUrl are free functions, and their tests check exact strings. The soaplog test reads
 * and changes the process-wide SOAPDebugger state, so it closes the log again before it ends.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "kf/easysoap/soapdebugger.h"
#include "kf/soap/connection.h"

namespace kf::soap {
namespace {

// Each row gives the expected return and the settings afterwards, and the rows pin down the
// grammar. Keys ignore case, strings must be quoted with ' or ", and booleans must be unquoted. A
// value is applied as soon as it is read: "timeout=5x" leaves timeout 5 but returns 50, and
// "userid='it''s'" stores "it". An overflowing number such as 2147483648 is rejected before it is
// stored. A trailing comma returns 50, but a comma followed by a space returns 0.
TEST(SetOptions, TableOfTexts) {
    struct Case {
        std::u16string_view text;
        std::int32_t result;
        std::u16string_view user, password;
        int timeout;
        bool cache;
    };
    const Case cases[] = {
        {u"userid='u', timeout=30", 0, u"u", u"", 30, false},
        {u"timeout='30'", 50, u"", u"", 0, false},
        {u" TimeOut = 7 , PASSWORD = \"p w\" ", 0, u"", u"p w", 7, false},
        {u"connectioncache=TRUE", 0, u"", u"", 0, true},
        {u"connectioncache='true'", 50, u"", u"", 0, false},
        {u"connectioncache=maybe", 50, u"", u"", 0, false},
        {u"userid='a',", 50, u"a", u"", 0, false}, // comma as last character
        {u"userid='a', ", 0, u"a", u"", 0, false},
        {u"", 0, u"", u"", 0, false},
        {u"   ", 0, u"", u"", 0, false},
        {u"userid='it''s'", 50, u"it", u"", 0, false}, // no escapes: the second quote ends it
        {u"userid=\"it's\"", 0, u"it's", u"", 0, false},
        {u"userid=", 50, u"", u"", 0, false},
        {u"userid=  ", 50, u"", u"", 0, false},
        {u"userid 'u'", 50, u"", u"", 0, false},
        {u"userid='u", 50, u"", u"", 0, false},
        {u"=5", 50, u"", u"", 0, false},
        {u"timeout=5x", 50, u"", u"", 5, false},
        {u"timeout=5;userid='u'", 50, u"", u"", 5, false},
        {u"timeout=2147483647", 0, u"", u"", 2147483647, false},
        {u"timeout=2147483648", 50, u"", u"", 0, false},
        {u"timeout=-1", 50, u"", u"", 0, false},
        {u"timeout=1,,timeout=2", 50, u"", u"", 1, false},
        {u"colour='red'", 50, u"", u"", 0, false},
        {u"userid=bob", 50, u"", u"", 0, false},
        {u"my_key1='x'", 50, u"", u"", 0, false},
    };
    // Each row gets a new object, so values applied by one row cannot affect the next.
    for (const Case& c : cases) {
        SoapConnectionObject conn;
        // The message narrows each UTF-16 unit to a char, which is enough to identify the ASCII
        // texts in these rows.
        EXPECT_EQ(conn.SetOptions(c.text), c.result) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(conn.Settings().user, c.user) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(conn.Settings().password, c.password);
        EXPECT_EQ(conn.Settings().timeout, c.timeout) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(conn.Settings().connectionCache, c.cache);
    }
}

// The second text names only connectioncache, so the user set by the first text must survive, and
// "False" is read without regard to case.
TEST(SetOptions, LaterTextsChangeOnlyWhatTheyName) {
    SoapConnectionObject conn;
    EXPECT_EQ(conn.SetOptions(u"userid='u', connectioncache=true"), 0);
    EXPECT_EQ(conn.SetOptions(u"connectioncache=False"), 0);
    EXPECT_EQ(conn.Settings().user, u"u");
    EXPECT_FALSE(conn.Settings().connectionCache);
}

// maxresponsesize takes an unquoted unsigned number. Zero is stored as is, and 8000000000 shows
// that values above 32 bits are kept. An overflow or a quoted value returns 50 and leaves
// kDefaultMaxResponseSize.
TEST(SetOptions, MaxResponseSizeIsABytesNumber) {
    struct Case {
        std::u16string_view text;
        std::int32_t result;
        std::uint64_t size;
    };
    const Case cases[] = {
        {u"", 0, kDefaultMaxResponseSize},
        {u"MaxResponseSize = 1000", 0, 1000},
        {u"maxresponsesize=0", 0, 0}, // no limit
        {u"maxresponsesize=8000000000", 0, 8000000000},
        {u"maxresponsesize='1000'", 50, kDefaultMaxResponseSize},
        {u"maxresponsesize=99999999999999999999", 50, kDefaultMaxResponseSize},
    };
    for (const Case& c : cases) {
        SoapConnectionObject conn;
        EXPECT_EQ(conn.SetOptions(c.text), c.result) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(conn.Settings().maxResponseSize, c.size);
    }
}

// The soaplog pair fails between two timeout pairs, so timeout stays 3 and the later 4 is never
// applied. A log path that cannot be opened leaves no log open.
TEST(SetOptions, LogThatCannotBeOpenedIsAnOptionError) {
    SoapConnectionObject conn;
    EXPECT_EQ(conn.SetOptions(u"timeout=3, soaplog='/no/such/dir/x.log', timeout=4"), 50);
    EXPECT_EQ(conn.Settings().timeout, 3) << "pairs before the error stay applied";
    EXPECT_FALSE(easysoap::SOAPDebugger::IsOpen());
    const std::string log = ::testing::TempDir() + "soapclient_options.log";
    // Each byte of the temporary path is widened to a char16_t, which matches only for ASCII
    // paths.
    const std::u16string option = u"soaplog='" + std::u16string(log.begin(), log.end()) + u"'";
    EXPECT_EQ(conn.SetOptions(option), 0);
    EXPECT_TRUE(easysoap::SOAPDebugger::IsOpen());
    EXPECT_EQ(conn.SetOptions(u"soaplog=''"), 0) << "an empty name closes the log";
    EXPECT_FALSE(easysoap::SOAPDebugger::IsOpen());
    // The file was created by the successful soaplog call above and is deleted here.
    std::remove(log.c_str());
}

// Host and path start as "old" to show that parsing overwrites them even when it fails. Without a
// scheme, http is assumed. The default port is 80 for http and 443 for https. An unknown or
// upper-case scheme returns false with the defaults. "host:/path" keeps an empty port, and an
// empty address succeeds.
TEST(ProxyAddress, TableOfAddresses) {
    struct Case {
        std::u16string_view address;
        bool ok;
        std::u16string_view protocol, host, port, path;
    };
    const Case cases[] = {
        {u"http://proxy.example:8080/p/q", true, u"http", u"proxy.example", u"8080", u"p/q"},
        {u"proxy.example:3128", true, u"http", u"proxy.example", u"3128", u""},
        {u"proxy.example", true, u"http", u"proxy.example", u"80", u""},
        {u"proxy.example/p", true, u"http", u"proxy.example", u"80", u"p"},
        {u"https://secure", true, u"https", u"secure", u"443", u""},
        {u"ftp://files:2121", true, u"ftp", u"files", u"2121", u""},
        {u"gopher://old:70", false, u"http", u"", u"80", u""},
        {u"HTTP://upper", false, u"http", u"", u"80", u""},
        {u"host:/path", true, u"http", u"host", u"", u"path"},
        {u"", true, u"http", u"", u"80", u""},
    };
    for (const Case& c : cases) {
        ProxyServer p;
        p.host = u"old";
        p.path = u"old";
        EXPECT_EQ(ParseProxyAddress(c.address, p), c.ok);
        EXPECT_EQ(p.protocol, c.protocol);
        EXPECT_EQ(p.host, c.host);
        EXPECT_EQ(p.port, c.port);
        EXPECT_EQ(p.path, c.path);
    }
}

// Keys here also ignore case. A bad address returns 50 and resets the proxy to an empty host and
// port 80. "port" is not an accepted key, and an unquoted address is rejected.
TEST(SetProxyServerOptions, KeysAndErrors) {
    SoapConnectionObject conn;
    EXPECT_EQ(conn.SetProxyServerOptions(u"Address='p:81', userid='pu', password='pp'"), 0);
    EXPECT_EQ(conn.Settings().proxy.host, u"p");
    EXPECT_EQ(conn.Settings().proxy.user, u"pu");
    EXPECT_EQ(conn.SetProxyServerOptions(u"address='x://y'"), 50);
    EXPECT_EQ(conn.Settings().proxy.host, u"");
    EXPECT_EQ(conn.Settings().proxy.port, u"80");
    EXPECT_EQ(conn.SetProxyServerOptions(u"port=8080"), 50);
    EXPECT_EQ(conn.SetProxyServerOptions(u"address=host"), 50);
}

// Credentials are inserted as "user[:password]@" after the scheme, and with no user the endpoint
// is unchanged. Existing credentials are replaced unless fromPortName is true, in which case they
// are kept. An endpoint without a scheme is left as it is.
TEST(Credentials, EndpointRules) {
    struct Case {
        std::u16string_view endpoint;
        bool fromPortName;
        std::u16string_view user, password, expected;
    };
    const Case cases[] = {
        {u"http://host/path", false, u"u", u"p", u"http://u:p@host/path"},
        {u"http://host/path", false, u"u", u"", u"http://u@host/path"},
        {u"http://host/path", false, u"", u"p", u"http://host/path"},
        {u"http://old:pw@host/path", false, u"u", u"p", u"http://u:p@host/path"},
        {u"http://old:pw@host/path", true, u"u", u"p", u"http://old:pw@host/path"},
        {u"http://host/path", true, u"u", u"p", u"http://u:p@host/path"},
        {u"host/path", false, u"u", u"p", u"host/path"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            EndpointWithCredentials(std::u16string(c.endpoint), c.fromPortName, c.user, c.password),
            c.expected);
    }
}

// A host that is empty or blank gives no URL. Later steps show that a blank path is dropped, an
// empty port becomes 80 and an empty protocol becomes http.
TEST(Credentials, ProxyServerUrl) {
    ProxyServer p;
    EXPECT_EQ(ProxyServerUrl(p), u"");
    p.host = u"  ";
    EXPECT_EQ(ProxyServerUrl(p), u"");
    ParseProxyAddress(u"http://px:3128/x", p);
    EXPECT_EQ(ProxyServerUrl(p), u"http://px:3128/x");
    p.user = u"pu";
    EXPECT_EQ(ProxyServerUrl(p), u"http://pu@px:3128/x");
    p.password = u"pp";
    p.path = u" ";
    p.port = u"";
    p.protocol = u"";
    EXPECT_EQ(ProxyServerUrl(p), u"http://pu:pp@px:80");
}

} // namespace
} // namespace kf::soap
