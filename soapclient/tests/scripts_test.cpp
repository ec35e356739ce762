// kfrun scripts end to end: the runtime stand-in loads soapclientext and the proxy class,
// runs a script, and the loopback server records what reached it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "kf/kfruntime/exportsource.h"
#include "kf/kfruntime/extension.h"
#include "kf/kfruntime/interpreter.h"
#include "kf/kfruntime/text.h"
#include "loopbackserver.h"

namespace kf::soap {
namespace {

using soaptest::CannedResponse;
using soaptest::Envelope;
using soaptest::LoopbackServer;
using B = CannedResponse::Behaviour;

// Checks SOAP calls end to end: each test queues canned replies on a loopback server, runs a
// script from the scripts directory against it, and compares the script's output and the request
// bodies with files stored beside the script. Run writes the proxy and structure export sources
// into the test temp directory with @ENDPOINT@ filled in, loads the extension and those sources
// into a fresh runtime, and runs the script. Any exception is turned into an "ERROR:" line, so
// failures appear in the compared output rather than aborting the test. After the run, the tests
// read the requests and connections the server recorded and check headers, targets, proxy use and
// connection reuse.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The search resumes after the inserted text, at + to.size(), so a replacement that contains
// `from` is not matched again and the loop still ends; for example, replacing "\r\n" with "\n" in
// "a\r\n\r\nb" gives "a\n\nb".
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// Wraps the content in an m:<method>Response element in the urn:quotes namespace inside a SOAP
// envelope; for example, Answer("NoAction", "<r>a</r>") puts <m:NoActionResponse
// xmlns:m="urn:quotes"><r>a</r></m:NoActionResponse> in the body.
std::string Answer(const std::string& method, const std::string& content) {
    return Envelope("<m:" + method + "Response xmlns:m=\"urn:quotes\">" + content +
                    "</m:" + method + "Response>");
}

// Each test gets its own loopback server, which records every request the script sends, so request
// checks are only meaningful after Run has returned.
class Scripts : public ::testing::Test {
protected:
    // Runs scripts/<name>.kfs with the proxy class pointing at `endpoint`; the output with the
    // server's port written as @PORT@, or the error text.
    std::string Run(const std::string& name, const std::string& endpoint,
                    const std::map<std::string, std::string>& vars = {}) {
        // TempDir ends with a path separator, so the source file names are appended to it
        // directly; the same files are overwritten on every run.
        const std::string dir = ::testing::TempDir();
        std::vector<std::string> sources;
        // All five sources are loaded for every script, whichever of them the script uses.
        for (const char* proxy : {"n_quoteproxy.srx", "n_docproxy.srx", "n_arrayproxy.srx",
                                  "tns__point.srs", "tns__inner.srs"}) {
            std::string srx = Read(std::string(KF_SOAP_TEST_DIR) + "/data/" + proxy);
            // Only the export sources get the endpoint; the script text itself is changed only
            // through `vars`.
            ReplaceAll(srx, "@ENDPOINT@", endpoint);
            sources.push_back(dir + proxy);
            std::ofstream(sources.back(), std::ios::binary) << srx;
        }
        std::string script = Read(std::string(KF_SOAP_TEST_DIR) + "/scripts/" + name + ".kfs");
        // Placeholders such as @PROXY@ or @LOG@ are replaced in the map's key order, across the
        // whole script text.
        for (const auto& [key, value] : vars)
            ReplaceAll(script, key, value);
        std::ostringstream out;
        // The runtime is built inside the try block, so a failure to load the extension or the
        // sources also ends up as an ERROR line in the output.
        try {
            rt::Runtime runtime;
            rt::LoadExtension(runtime, KF_SOAPCLIENTEXT);
            rt::LoadExportSources(runtime, sources);
            rt::Interpreter(runtime, out).Run(rt::ParseScript(rt::Widen(script), name + ".kfs"));
        } catch (const std::exception& e) {
            out << "ERROR: " << e.what() << "\n";
        }
        // Line endings and the server's port are normalised so the stored .out file does not
        // depend on the platform or on the port picked for this run; for example, ":54321/soap"
        // becomes ":@PORT@/soap".
        std::string text = out.str();
        ReplaceAll(text, "\r\n", "\n");
        ReplaceAll(text, ":" + std::to_string(server_.Port()) + "/", ":@PORT@/");
        return text;
    }

    // Every request body the server received, against scripts/<name>.requests: the bytes on
    // the wire are what services compare, so any change to them shows here. With
    // KF_SOAP_UPDATE_REQUESTS=1 the file is written instead.
    void ExpectRequestBytes(const std::string& name) {
        std::string bodies;
        // The separator line after each body keeps the request boundaries visible in the .requests
        // file, including for empty bodies.
        for (const auto& r : server_.Requests())
            bodies += r.body + "\n=== end of request\n";
        const std::string path = std::string(KF_SOAP_TEST_DIR) + "/scripts/" + name + ".requests";
        // Only the first character of the variable is tested, so "1" and "10" both rewrite the
        // file; in that mode nothing is compared and this check cannot fail.
        if (const char* update = std::getenv("KF_SOAP_UPDATE_REQUESTS"); update && *update == '1') {
            std::ofstream(path, std::ios::binary) << bodies;
            return;
        }
        EXPECT_EQ(bodies, Read(path)) << "request bytes of " << name << ".kfs";
    }

    std::string Expected(const std::string& name) {
        // Applies the same CRLF normalisation as Run, so a .out file saved with Windows line
        // endings still compares equal.
        std::string text = Read(std::string(KF_SOAP_TEST_DIR) + "/scripts/" + name + ".out");
        ReplaceAll(text, "\r\n", "\n");
        return text;
    }

    LoopbackServer server_;
};

TEST_F(Scripts, CallsCarryArgumentsResultsActionsAndCredentials) {
    // One reply is queued for each of the seven calls the script makes, in the order it makes
    // them; the GetQuote replies also carry a changed <note> so that results passed back into
    // arguments can be checked.
    server_.Enqueue(
        {200, Answer("GetQuote", "<GetQuoteResult>12.5</GetQuoteResult><note>changed</note>")});
    server_.Enqueue({200, Answer("NoAction", "<r>a</r>")});
    server_.Enqueue({200, Answer("EmptyAction", "<r>b</r>")});
    server_.Enqueue({200, Answer("FromReturn", "<return>c</return>")});
    server_.Enqueue({200, Answer("OutOnly", "<r>r</r><a>nil for a</a><b xsi:nil=\"true\"/>")});
    server_.Enqueue(
        {200, Answer("GetQuote", "<GetQuoteResult>ret2</GetQuoteResult><note>again-note</note>")});
    // The reply text mixes a character reference with raw UTF-8 bytes, so calls.out covers the
    // decoding of both.
    server_.Enqueue({200, Answer("NoAction", "<r>Stra&#xDF;e \xE2\x9C\x93</r>")});
    EXPECT_EQ(Run("calls", server_.Url()), Expected("calls"));
    ExpectRequestBytes("calls");

    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 7u);
    // The last request must carry the script's non-ASCII string as raw UTF-8 bytes, not as
    // character references.
    EXPECT_NE(requests[6].body.find(">Gr\xC3\xBC\xC3\x9F"
                                    "e \xE2\x82\xAC</s>"),
              std::string::npos)
        << "UTF-8 on the wire";
    // Every call, whatever its action, must send the same Basic credentials, go straight to the
    // server without a proxy, and target /soap.
    for (const auto& r : requests) {
        EXPECT_EQ(r.Header("authorization").value_or("-"),
                  "Basic YWxpY2U6czNjcmV0"); // alice:s3cret
        EXPECT_FALSE(r.viaProxy);
        EXPECT_EQ(r.target, "/soap");
    }
    EXPECT_EQ(requests[0].Header("soapaction").value_or("-"), "\"urn:quotes#GetQuote\"");
    EXPECT_NE(
        requests[0].body.find("<ns1:GetQuote>\n      <symbol xsi:type=\"xsd:string\">KF</symbol>"
                              "\n      <note xsi:type=\"xsd:string\">first</note>"),
        std::string::npos)
        << requests[0].body;
    // The cases differ in their action headers: the second call sends no SOAPAction header at all,
    // while the third and fourth send an empty quoted one.
    EXPECT_FALSE(requests[1].Header("soapaction")) << "no second @: no SOAPAction";
    EXPECT_EQ(requests[2].Header("soapaction").value_or("-"), "\"\"");
    EXPECT_EQ(requests[3].Header("soapaction").value_or("-"), "\"\"") << "the action ~\"~\"";
    EXPECT_EQ(requests[4].body.find("<a"), std::string::npos) << "out-only entries are not sent";
    // Where the client pools connections across sessions they cannot be counted.
    if (!soaptest::ClientPoolsConnectionsAcrossSessions()) {
        // Seven connections for seven calls, one per call.
        EXPECT_EQ(server_.Connections(), 7)
            << "without the cache every call has its own connection";
    }
}

TEST_F(Scripts, DocumentStyleSendsTheElementName) {
    server_.Enqueue({200, Envelope("<t:LookupResponse xmlns:t=\"urn:docs:types\"><value>v1</value>"
                                   "</t:LookupResponse>")});
    EXPECT_EQ(Run("docstyle", server_.Url()), Expected("docstyle"));
    ExpectRequestBytes("docstyle");
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string& body = requests[0].body;
    // In document style, the request element is named after the element rather than the method; it
    // is qualified with the types namespace as ns1, its part is qualified as ns2, and no
    // encodingStyle attribute is written.
    EXPECT_NE(body.find("xmlns:ns1=\"urn:docs:types\""), std::string::npos) << body;
    EXPECT_NE(body.find("<ns1:LookupRequest>\n      <ns2:key xsi:type=\"xsd:string\">k1</ns2:key>"),
              std::string::npos)
        << body;
    EXPECT_EQ(body.find("encodingStyle"), std::string::npos) << body;
    EXPECT_EQ(requests[0].Header("soapaction").value_or("-"), "\"urn:docs#Lookup\"");
}

TEST_F(Scripts, FailuresBecomeSoapExceptions) {
    // Six failures in the order the script expects them: a SOAP fault, an HTML error page, a
    // plain-text 200 reply, a connection closed mid-response, a reply that never comes, and a
    // response that lacks the expected element.
    server_.Enqueue(
        {500, soaptest::FaultEnvelope("soap:Server", "Quote refused", "symbol unknown")});
    server_.Enqueue({500, "<html>internal error</html>", "text/html"});
    server_.Enqueue({200, "Service temporarily replaced by a web page", "text/plain"});
    // The leading spaces lengthen the body before the server closes partway through the reply.
    server_.Enqueue({200, Answer("NoAction", std::string(180, ' ') + "<r>x</r>"), "text/xml",
                     B::CloseMidResponse});
    server_.Enqueue({200, "", "text/xml", B::NeverAnswer});
    server_.Enqueue({200, Answer("Missing", "<other>1</other>")});
    EXPECT_EQ(Run("failures", server_.Url()), Expected("failures"));
    ExpectRequestBytes("failures");
    EXPECT_EQ(server_.Requests().size(), 6u) << "broken aliases and types send nothing";
}

TEST_F(Scripts, ProxyServerAndConnectionCache) {
    // SetDefault answers every request with the same reply, so the number of calls does not depend
    // on a queue.
    server_.SetDefault({200, Answer("NoAction", "<r>a</r>")});
    const std::string log = ::testing::TempDir() + "soapclient_cache.log";
    // The log is removed first so that the counts below see only this run's lines.
    std::remove(log.c_str());
    EXPECT_EQ(
        Run("proxyserver", "unused", {{"@PROXY@", "http://" + server_.HostPort()}, {"@LOG@", log}}),
        Expected("proxyserver"));
    ExpectRequestBytes("proxyserver");
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 3u);
    for (const auto& r : requests) {
        EXPECT_TRUE(r.viaProxy);
        EXPECT_EQ(r.target, "http://service.invalid:8080/quotes");
        EXPECT_EQ(r.Header("proxy-authorization").value_or("-"), "Basic cHU6cHA="); // pu:pp
        EXPECT_FALSE(r.Header("authorization"));
    }
    // The first two calls share a cached connection, and the third opens a new one after the
    // disconnect that the log records.
    EXPECT_EQ(requests[0].connection, requests[1].connection) << "cached connection reused";
    if (!soaptest::ClientPoolsConnectionsAcrossSessions()) {
        EXPECT_NE(requests[1].connection, requests[2].connection);
    }
    const std::string text = Read(log);
    auto count = [&](const std::string& line) {
        int n = 0;
        // The search advances by one character, and each pattern starts and ends with a newline,
        // so only whole log lines are counted.
        for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("\nConnection Cached\n"), 2) << text;
    EXPECT_EQ(count("\nConnection Disconnected\n"), 1) << text;
    EXPECT_NE(text.find("<s xsi:type=\"xsd:string\">3</s>"), std::string::npos) << text;
    // Fails if the proxy password appears anywhere in the log text.
    EXPECT_EQ(text.find("pp"), std::string::npos) << "no proxy password in the log";
}

TEST_F(Scripts, WithoutTheCacheEachCallReadsTheEndpointAndStyleAnew) {
    LoopbackServer other;
    server_.SetDefault({200, Answer("NoAction", "<r>a</r>")});
    other.SetDefault({200, Answer("NoAction", "<r>b</r>")});
    // @FIRST@ lets the script switch back to the first server after calling the other one.
    EXPECT_EQ(
        Run("reconnect", server_.Url(), {{"@OTHER@", other.Url()}, {"@FIRST@", server_.Url()}}),
        Expected("reconnect"));
    const auto first = server_.Requests(), second = other.Requests();
    // Three calls reach the first server and one reaches the other: the second call goes to the
    // other server, and the third and fourth return to the first.
    ASSERT_EQ(first.size(), 3u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NE(second[0].body.find(">second<"), std::string::npos) << second[0].body;
    EXPECT_NE(first[1].body.find(">third<"), std::string::npos) << first[1].body;
    // The third and fourth calls are told apart by style: rpc writes encodingStyle, document style
    // leaves it out.
    EXPECT_NE(first[1].body.find("encodingStyle"), std::string::npos) << "rpc";
    EXPECT_EQ(first[2].body.find("encodingStyle"), std::string::npos) << "document";
    if (!soaptest::ClientPoolsConnectionsAcrossSessions()) {
        EXPECT_EQ(server_.Connections(), 3);
    }
}

TEST_F(Scripts, ArraysAndStructuresBothWays) {
    const std::string ok = "<r>ok</r>";
    // Five replies for the five calls that get sent; the script also tries a bounded array, which
    // is refused before anything is sent.
    server_.Enqueue({200, Answer("EchoList", ok + "<names><item>a</item><item>b</item></names>")});
    server_.Enqueue(
        {200, Answer("EchoEncoded",
                     ok + "<names xsi:type=\"enc:Array\" enc:arrayType=\"xsd:string[5]\" "
                          "enc:offset=\"[2]\"><entry>c</entry><entry>d</entry></names>")});
    // The soap-encoded reply carries an arrayType of size 5 with an offset, and the GetNames reply
    // includes a nil item, so arrays.out shows how decoding handles both.
    server_.Enqueue({200, Answer("GetNames", "<names enc:arrayType=\"xsd:string[2]\">"
                                             "<item>n1</item><item xsi:nil=\"true\"/></names>")});
    server_.Enqueue({200, Answer("MovePoint", "<moved><label>moved</label>"
                                              "<inner><note>deeper</note></inner>"
                                              "<tags><tag>u1</tag><tag>u2</tag></tags></moved>")});
    server_.Enqueue({200, Answer("GetPoints", "<points><item><label>p1</label></item>"
                                              "<item><label>p2</label></item></points>")});
    EXPECT_EQ(Run("arrays", server_.Url()), Expected("arrays"));
    ExpectRequestBytes("arrays");
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 5u) << "the bounded array is refused before sending";
    // The items' namespace is the method's here, which rpc style writes unqualified.
    EXPECT_NE(requests[0].body.find("<names>\n        <item xsi:type=\"xsd:string\">x</item>"),
              std::string::npos)
        << requests[0].body;
    // The encoded form writes its own SOAP-ENC prefix and an arrayType equal to the number of
    // items actually sent.
    EXPECT_NE(requests[1].body.find("<names xsi:type=\"SOAP-ENC:Array\" "
                                    "SOAP-ENC:arrayType=\"xsd:string[2]\">\n        "
                                    "<entry>a</entry>"),
              std::string::npos)
        << requests[1].body;
    // MovePoint is the fourth call; its point is sent with an xsi:type ending in ":Point" and
    // includes the nested inner note.
    const std::string& point = requests[3].body;
    EXPECT_NE(point.find("<p xsi:type=\""), std::string::npos) << point;
    EXPECT_NE(point.find(":Point\">"), std::string::npos) << point;
    EXPECT_NE(point.find("<type xsi:type=\"xsd:string\">kind</type>"), std::string::npos)
        << "ws_type goes out as type: " << point;
    EXPECT_NE(point.find("<note xsi:type=\"xsd:string\">deep</note>"), std::string::npos) << point;
}

TEST_F(Scripts, LimitsAndUnsendableOrUnreadableValuesEndTheCall) {
    // The stall limit is shortened for this executable (see the test's environment).
    server_.Enqueue({200, std::string(512, 'x'), "text/xml", B::EndlessChunked});
    // These replies are decoded as structures and as a two-dimensional array, cases the call
    // refuses while reading the response.
    server_.Enqueue({200, Answer("NoAction", "<r xsi:type=\"q:SOAPStruct\" xmlns:q=\"urn:q\">"
                                             "<a>1</a><b>2</b></r>")});
    server_.Enqueue({200, Answer("NoAction", "<r xsi:type=\"enc:Array\" "
                                             "enc:arrayType=\"xsd:string[2,2]\"><i>a</i><i>b</i>"
                                             "<i>c</i><i>d</i></r>")});
    server_.Enqueue({200, "", "text/xml", B::NeverAnswer});
    server_.Enqueue({200, Answer("NoAction", "<r>fine</r>")});
    // @CTRL@ is replaced with a control character, which the script sends and which must be
    // refused before any request is sent.
    EXPECT_EQ(Run("limits", server_.Url(), {{"@CTRL@", "\x01"}}), Expected("limits"));
    ExpectRequestBytes("limits");
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 5u) << "the control character is refused before sending";
    EXPECT_NE(requests[0].body.find("<s xsi:type=\"xsd:string\">endless</s>"), std::string::npos);
}

} // namespace
} // namespace kf::soap
