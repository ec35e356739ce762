/*
 * Tests SOAPProxy end to end against a LoopbackServer on 127.0.0.1. Each test starts a server,
 * points a proxy made by InitSOAPProxy or InitSOAPProxyEx at it and runs Echo calls. It then
 * checks both the decoded answer and what the server recorded: method, target, headers, body and
 * connection count. Canned responses, queued or set as the default, drive the server's answers and
 * misbehaviours, so failure tests pair each misbehaviour with the exception text the proxy
 * produces. Message turns an exception into a prefixed string, which lets expected failures be
 * compared as text. One test plugs in its own HttpTransport to control when an answer arrives.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "kf/easysoap/easysoap.h"
#include "loopbackserver.h"

namespace kf::easysoap {
namespace {

using soaptest::CannedResponse;
using soaptest::Envelope;
using soaptest::LoopbackServer;
using B = CannedResponse::Behaviour;

// A single SOAP answer whose return element holds pong; tests use it as the server's default and
// check that string after decoding.
const std::string kAnswer =
    Envelope("<m:EchoResponse xmlns:m=\"urn:e\"><return>pong</return></m:EchoResponse>");

// Builds a one-parameter Echo call in namespace urn:e that carries text=ping. The tests below show
// that action nullptr sends no SOAPAction header, while an empty string sends an empty quoted one.
SOAPMethod Echo(const char* action = nullptr) {
    SOAPMethod m("Echo", "urn:e", action);
    SOAPParameter& p = m.AddParameter("");
    p.SetName("text", "urn:e");
    p.SetValue("ping");
    return m;
}

// Runs f and names the exception that ended it with a prefix of fault, socket or soap, followed by
// its message. Catch clauses are tried in order, so the two specific kinds are matched before the
// general SOAPException.
std::string Message(const std::function<void()>& f) {
    try {
        f();
    } catch (const SOAPFaultException& e) {
        return std::string("fault: ") + e.what();
    } catch (const SOAPSocketException& e) {
        return std::string("socket: ") + e.what();
    } catch (const SOAPException& e) {
        return std::string("soap: ") + e.what();
    }
    // Reached only when f returns normally; a test expecting a failure then fails its prefix
    // comparison.
    return "no exception";
}

TEST(SoapProxy, PostsTheEnvelopeAndDecodesTheAnswer) {
    LoopbackServer server;
    server.SetDefault({200, kAnswer});
    std::unique_ptr<SOAPProxy> proxy(InitSOAPProxy(server.Url("/svc").c_str(), 5, 2));
    ASSERT_TRUE(proxy);
    const SOAPResponse& r = proxy->Execute(Echo("urn:e#Echo"));
    EXPECT_EQ(r.GetMethod().GetParameter("return").GetString(), "pong");
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/svc");
    // The action arrives wrapped in double quotes.
    EXPECT_EQ(requests[0].Header("soapaction").value_or("-"), "\"urn:e#Echo\"");
    EXPECT_EQ(requests[0].Header("content-type").value_or("-"), "text/xml; charset=utf-8");
    // The URL carries no credentials, so no Authorization header may be sent.
    EXPECT_FALSE(requests[0].Header("authorization"));
    EXPECT_FALSE(requests[0].viaProxy);
    // The method element goes under the ns1 prefix, and its text child is unqualified.
    EXPECT_NE(requests[0].body.find("<ns1:Echo><text>ping</text></ns1:Echo>"), std::string::npos);
}

TEST(SoapProxy, SoapActionHeaderIsAbsentEmptyOrGiven) {
    LoopbackServer server;
    server.SetDefault({200, kAnswer});
    // A third argument of 0 still gives a working proxy for these calls.
    std::unique_ptr<SOAPProxy> proxy(InitSOAPProxy(server.Url().c_str(), 5, 0));
    proxy->Execute(Echo(nullptr));
    proxy->Execute(Echo(""));
    proxy->Execute(Echo("a b"));
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_FALSE(requests[0].Header("soapaction"));
    EXPECT_EQ(requests[1].Header("soapaction").value_or("-"), "\"\"");
    EXPECT_EQ(requests[2].Header("soapaction").value_or("-"), "\"a b\"");
    // Keep-alive is the default, so all three calls share one TCP connection.
    EXPECT_EQ(server.Connections(), 1) << "the connection is kept alive between requests";
}

TEST(SoapProxy, CredentialsBecomeBasicAuthenticationAndStayOutOfTheLog) {
    LoopbackServer server;
    server.SetDefault({200, kAnswer});
    const std::string log = ::testing::TempDir() + "easysoap_auth.log";
    // Removing an old log keeps an earlier run from satisfying or failing the searches below.
    std::remove(log.c_str());
    ASSERT_TRUE(SOAPDebugger::SetFile(log.c_str()));
    // A high level so the request and response bodies reach the log, which the first two searches
    // below rely on.
    SOAPDebugger::SetMessageLevel(1000);
    // User and password ride in the user-info part of the endpoint URL.
    const std::string endpoint = "http://user:s3cret@" + server.HostPort() + "/soap";
    std::unique_ptr<SOAPProxy> proxy(InitSOAPProxy(endpoint.c_str(), 5, 2));
    proxy->Execute(Echo());
    // Closed before the file is read back.
    SOAPDebugger::Close();
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // The exact Basic value the server must receive for the user and password in the URL.
    EXPECT_EQ(requests[0].Header("authorization").value_or("-"), "Basic dXNlcjpzM2NyZXQ=");
    std::stringstream text;
    text << std::ifstream(log).rdbuf();
    EXPECT_NE(text.str().find("<text>ping</text>"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("<return>pong</return>"), std::string::npos);
    // Neither the password nor the encoded credential may reach the log, although the bodies do.
    EXPECT_EQ(text.str().find("s3cret"), std::string::npos);
    EXPECT_EQ(text.str().find("dXNlcjpzM2NyZXQ"), std::string::npos);
}

// A connection per call: each request on a new connection, nothing added to it, and a proxy
// made after one with credentials ended (its HTTP set-up may serve again) sends none of them.
TEST(SoapProxy, WithoutKeepingEveryCallHasItsOwnConnection) {
    LoopbackServer server;
    server.SetDefault({200, kAnswer});
    {
        const std::string endpoint = "http://user:s3cret@" + server.HostPort() + "/soap";
        std::unique_ptr<SOAPProxy> proxy(InitSOAPProxy(endpoint.c_str(), 5, 2));
        // Without keeping, each Execute is expected to use a connection of its own.
        proxy->SetKeepConnection(false);
        proxy->Execute(Echo("urn:e#Echo"));
        proxy->Execute(Echo("urn:e#Echo"));
        // After ReleaseCallMemory the same proxy must still complete a call and decode its answer.
        proxy->ReleaseCallMemory();
        EXPECT_EQ(proxy->Execute(Echo()).GetMethod().GetParameter("return").GetString(), "pong");
    }
    // A proxy without credentials, made after the one with credentials was destroyed.
    std::unique_ptr<SOAPProxy> plain(InitSOAPProxy(server.Url("/other").c_str(), 5, 2));
    plain->SetKeepConnection(false);
    plain->Execute(Echo());
    // A request of a kept connection, for its headers.
    std::unique_ptr<SOAPProxy> kept(InitSOAPProxy(server.Url("/other").c_str(), 5, 2));
    kept->Execute(Echo());
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 5u);
    // Where the client pools connections across sessions, the count cannot be predicted, so the
    // check is skipped.
    if (!soaptest::ClientPoolsConnectionsAcrossSessions()) {
        EXPECT_EQ(server.Connections(), 5);
    }
    for (const auto& r : requests) {
        // Requests 0 to 3 come from non-kept proxies and must carry exactly the Connection header
        // of request 4, which came from a kept one.
        EXPECT_EQ(r.Header("connection"), requests[4].Header("connection"))
            << "closing adds nothing to the request";
        EXPECT_EQ(r.Header("content-type").value_or("-"), "text/xml; charset=utf-8");
    }
    EXPECT_EQ(requests[1].Header("soapaction").value_or("-"), "\"urn:e#Echo\"");
    // Request 2 was made with Echo() and no action, so it has no SOAPAction header.
    EXPECT_FALSE(requests[2].Header("soapaction"));
    EXPECT_EQ(requests[2].Header("authorization").value_or("-"), "Basic dXNlcjpzM2NyZXQ=");
    EXPECT_FALSE(requests[3].Header("authorization")) << "no credentials of an ended proxy";
    EXPECT_EQ(requests[3].target, "/other");
}

// The storage of one answer serves the next (of the same proxy, or of a later proxy that takes
// up its HTTP set-up): each answer is read alone, whatever the sizes of those before it.
TEST(SoapProxy, EachAnswerIsReadAloneWhateverCameBefore) {
    LoopbackServer server;
    const auto answer = [](const std::string& text) {
        return Envelope("<m:EchoResponse xmlns:m=\"urn:e\"><return>" + text +
                        "</return></m:EchoResponse>");
    };
    // A 40,000-character text. The sequence goes large, short, empty, then large again, so
    // leftover bytes from reused storage would show up as a wrong answer.
    const std::string large(40'000, 'x');
    const std::string sequence[] = {large, "short", "", large + "y", "z"};
    // Both connection modes, with two proxies each, so the second proxy may take up storage left
    // by the first.
    for (const bool keep : {true, false}) {
        for (int proxyNumber = 0; proxyNumber < 2; ++proxyNumber) {
            std::unique_ptr<SOAPProxy> proxy(InitSOAPProxy(server.Url().c_str(), 5, 2));
            proxy->SetKeepConnection(keep);
            for (const std::string& text : sequence) {
                // Each answer is queued just before its call, so the server pairs answers with
                // requests in order.
                server.Enqueue({200, answer(text)});
                EXPECT_EQ(proxy->Execute(Echo()).GetMethod().GetParameter("return").GetString(),
                          text)
                    << "keep " << keep << ", proxy " << proxyNumber << ", " << text.size();
            }
        }
    }
}

TEST(SoapProxy, GoesThroughTheProxyServerWithItsCredentials) {
    LoopbackServer proxyServer;
    proxyServer.SetDefault({200, kAnswer});
    // Proxy-server credentials go in the proxy URL and must arrive as Proxy-Authorization.
    const std::string proxyUrl = "http://pu:pp@" + proxyServer.HostPort();
    std::unique_ptr<SOAPProxy> proxy(
        InitSOAPProxyEx("http://service.invalid:8080/soap", proxyUrl.c_str(), 5, 2));
    EXPECT_EQ(proxy->Execute(Echo()).GetMethod().GetParameter("return").GetString(), "pong");
    const auto requests = proxyServer.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].viaProxy);
    // Through a proxy, the request line carries the absolute URI of the service.
    EXPECT_EQ(requests[0].target, "http://service.invalid:8080/soap");
    EXPECT_EQ(requests[0].Header("proxy-authorization").value_or("-"), "Basic cHU6cHA=");
}

TEST(SoapProxy, FailuresBecomeTheRightExceptions) {
    struct Case {
        const char* name;
        CannedResponse response;
        std::string expected; // start of Message()
    };
    // Each expected text is a prefix. Messages that go on with a port number or other detail are
    // cut to its length before comparing.
    const Case cases[] = {
        {"fault",
         {500, soaptest::FaultEnvelope("soap:Client", "Bad input", "")},
         "fault: <kfsp_fcode>soap:Client</kfsp_fcode><kfsp_fstring>Bad input</kfsp_fstring>"},
        {"http 500 without fault",
         {500, "<html>broken</html>", "text/html"},
         "socket: HTTP error 500 Internal Server Error from http://127.0.0.1:"},
        {"http 404", {404, ""}, "socket: HTTP error 404 Not Found"},
        {"not xml", {200, "hello", "text/plain"}, "soap: Invalid response: not well-formed XML"},
        {"closed mid-response",
         {200, kAnswer, "text/xml", B::CloseMidResponse},
         "socket: Connection to http://127.0.0.1:"},
        {"closed at once",
         {200, "", "text/xml", B::CloseAtOnce},
         "socket: Connection to http://127.0.0.1:"},
        {"never answers",
         {200, "", "text/xml", B::NeverAnswer},
         "socket: Timed out after 1 seconds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server;
        server.SetDefault(c.response);
        // The second argument is the time-out in seconds, as the never-answers case expects "Timed
        // out after 1 seconds".
        std::unique_ptr<SOAPProxy> proxy(InitSOAPProxy(server.Url().c_str(), 1, 2));
        const auto start = std::chrono::steady_clock::now();
        const std::string m = Message([&] { proxy->Execute(Echo()); });
        EXPECT_EQ(m.substr(0, c.expected.size()), c.expected) << c.name << ": " << m;
        // No case may take 10 seconds or more, so a misbehaving server cannot hang the call.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << c.name;
    }
}

// An answer that arrives just before the time-out is up is not read past it: the time-out bounds
// the whole call, its parsing included (and a decoder asking CheckDeadline after it).
TEST(SoapProxy, TheTimeOutBoundsReadingTheAnswer) {
    // Builds an answer of a million items, then sleeps until arrival before returning it. The
    // proxy gets the text with little of its time-out left, so parsing must run past the deadline.
    class LateTransport : public HttpTransport {
    public:
        HttpResponse Post(const HttpRequest&) override {
            std::string items;
            for (int i = 0; i < 1'000'000; ++i)
                items += "<i a=\"" + std::to_string(i) + "\">" + std::to_string(i) + "</i>";
            std::this_thread::sleep_until(arrival);
            return {200, Envelope("<m:R xmlns:m=\"urn:e\">" + items + "</m:R>")};
        }
        std::chrono::steady_clock::time_point arrival;
    };
    auto transport = std::make_unique<LateTransport>();
    LateTransport& late = *transport;
    // Built with the test transport directly; Post never connects, so nothing listening at the
    // endpoint URL is needed.
    SOAPProxy proxy("http://127.0.0.1:9/svc", "", 1, BindingStyle::Rpc, std::move(transport));
    // Set after construction to 950 ms from now, leaving about 50 ms of the 1-second time-out to
    // parse a very large answer.
    late.arrival = std::chrono::steady_clock::now() + std::chrono::milliseconds(950);
    EXPECT_EQ(Message([&] { proxy.Execute(Echo()); }),
              "socket: Timed out after 1 seconds waiting for http://127.0.0.1:9/svc");
    // Once the deadline has passed, CheckDeadline throws on its own, so a decoder that asks it
    // later also stops.
    EXPECT_THROW(proxy.CheckDeadline(), SOAPSocketException);
}

TEST(SoapProxy, RefusedConnectionAndBadEndpoints) {
    int port = 0;
    {
        // A server made and destroyed only to obtain a port that nothing listens on any more.
        LoopbackServer gone;
        port = gone.Port();
    }
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/soap";
    std::unique_ptr<SOAPProxy> refused(InitSOAPProxy(url.c_str(), 2, 2));
    EXPECT_EQ(Message([&] { refused->Execute(Echo()); }).substr(0, 30),
              "socket: Could not connect to h");
    // Empty, non-URL, non-http scheme and host-less inputs. InitSOAPProxy still returns a proxy,
    // and the error appears only at Execute.
    for (const char* bad : {"", "not a url", "ftp://host/x", "http://:80/"}) {
        std::unique_ptr<SOAPProxy> p(InitSOAPProxy(bad, 1, 0));
        ASSERT_TRUE(p);
        EXPECT_EQ(Message([&] { p->Execute(Echo()); }),
                  "socket: Invalid endpoint URL (an http or https URL is needed)")
            << bad;
    }
}

} // namespace
} // namespace kf::easysoap
