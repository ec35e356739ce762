// The limits that keep a call from hanging or growing without end: the stall limit when no
// time-out is set, the time-out when one is, and the size limit of the answer.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "kf/easysoap/easysoap.h"
#include "loopbackserver.h"

namespace kf::easysoap {
namespace {

using soaptest::CannedResponse;
using soaptest::Envelope;
using soaptest::LoopbackServer;
using B = CannedResponse::Behaviour;

// The normal answer; its exact size is also the limit in the last case, so an answer as long as
// the limit must still succeed.
const std::string kAnswer =
    Envelope("<m:EchoResponse xmlns:m=\"urn:e\"><return>pong</return></m:EchoResponse>");

SOAPMethod Echo() {
    SOAPMethod m("Echo", "urn:e", nullptr);
    m.AddParameter("").SetName("text", "urn:e");
    return m;
}

// Handlers are tried in order, so a SOAPSocketException is tagged "socket: " before the general
// SOAPException handler could take it; a call that throws nothing gives "no exception".
std::string Message(const std::function<void()>& f) {
    try {
        f();
    } catch (const SOAPSocketException& e) {
        return std::string("socket: ") + e.what();
    } catch (const SOAPException& e) {
        return std::string("soap: ") + e.what();
    }
    return "no exception";
}

// A timeout of 0 marks the cases without a time-out, where the stall limit must end the call;
// maxBytes is 0 in the cases that test no size limit.
struct Case {
    const char* name;
    CannedResponse response;
    int timeout;
    std::uint64_t maxBytes;
    std::string expected; // after "http://127.0.0.1:<port>/soap"; empty: the call succeeds
};

TEST(SoapProxyLimits, SilentPeersAndLargeAnswersEndTheCall) {
    // Over 5000 bytes, well above the 1000-byte limit of the declared-length case.
    const std::string big = Envelope("<r>" + std::string(5000, 'x') + "</r>");
    const Case cases[] = {
        {"silent without time-out",
         {200, "", "text/xml", B::NeverAnswer},
         0,
         0,
         " stalled: no data for 1 seconds"},
        {"silent mid-answer",
         {200, kAnswer, "text/xml", B::StallMidResponse},
         0,
         0,
         " stalled: no data for 1 seconds"},
        {"a set time-out keeps its meaning",
         {200, "", "text/xml", B::NeverAnswer},
         2,
         0,
         " (time-out)"},
        {"declared length above the limit",
         {200, big},
         0,
         1000,
         " exceeded the size limit of 1000 bytes"},
        {"endless chunked answer",
         {200, std::string(512, 'x'), "text/xml", B::EndlessChunked},
         0,
         1000,
         " exceeded the size limit of 1000 bytes"},
        {"answer exactly at the limit", {200, kAnswer}, 0, kAnswer.size(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh server per case, so one case's behaviour cannot affect the next.
        LoopbackServer server;
        server.SetDefault(c.response);
        std::unique_ptr<SOAPProxy> proxy(InitSOAPProxy(server.Url().c_str(), c.timeout, 2));
        // One second of silence ends the call; with a time-out of 2, the later check that the call
        // took at least 1.9 s shows the time-out ended it, not this limit.
        proxy->SetStallSeconds(1);
        proxy->SetMaxResponseSize(c.maxBytes);
        const auto start = std::chrono::steady_clock::now();
        const std::string m = Message([&] { proxy->Execute(Echo()); });
        const auto took = std::chrono::steady_clock::now() - start;
        // Bounds every case, so a hang fails instead of blocking the run.
        EXPECT_LT(took, std::chrono::seconds(10));
        // The expected suffix picks the message form, e.g. " stalled: ..." gives "socket: The
        // connection to <url> stalled: ...".
        if (c.expected.empty()) {
            EXPECT_EQ(m, "no exception");
        } else if (c.expected == " (time-out)") {
            EXPECT_EQ(m, "socket: Timed out after 2 seconds waiting for " + server.Url());
            EXPECT_GE(took, std::chrono::milliseconds(1900)) << "not ended by the stall limit";
        } else if (c.expected.find("stalled") != std::string::npos) {
            EXPECT_EQ(m, "socket: The connection to " + server.Url() + c.expected);
        } else {
            EXPECT_EQ(m, "socket: The response from " + server.Url() + c.expected);
        }
    }
}

} // namespace
} // namespace kf::easysoap
