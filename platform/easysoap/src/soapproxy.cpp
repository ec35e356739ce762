#include "kf/easysoap/soapproxy.h"

#include <chrono>
#include <cstdlib>

#include "kf/easysoap/httptransport.h"
#include "kf/easysoap/responseparser.h"
#include "kf/easysoap/soapdebugger.h"
#include "kf/easysoap/soapexception.h"
#include "kf/easysoap/url.h"
#include "treebuilder.h"

namespace kf::easysoap {
namespace {

std::string StatusText(int status) {
    switch (status) {
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 407:
        return "Proxy Authentication Required";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return {};
    }
}

// Tests shorten the stall limit through the environment rather than wait minutes.
int StallSecondsFromEnvironment() {
    if (const char* text = std::getenv("KF_SOAP_STALL_SECONDS")) {
        char* end = nullptr;
        const long value = std::strtol(text, &end, 10);
        if (end != text && *end == '\0' && value > 0 && value <= SOAPProxy::kDefaultStallSeconds)
            return static_cast<int>(value);
    }
    return SOAPProxy::kDefaultStallSeconds;
}

} // namespace

std::string ConnectFailed(const HttpRequest& r) {
    return r.proxyUrl.empty() ? "Could not connect to " + r.url
                              : "Could not connect to the proxy server " + r.proxyUrl;
}
std::string HostNotFound(const HttpRequest& r) {
    return "Could not resolve the host of " + r.url;
}
std::string TimedOut(const HttpRequest& r) {
    if (r.timeoutSeconds <= 0 && r.stallSeconds > 0) {
        return "The connection to " + r.url + " stalled: no data for " +
               std::to_string(r.stallSeconds) + " seconds";
    }
    return "Timed out after " + std::to_string(r.timeoutSeconds) + " seconds waiting for " + r.url;
}
std::string TooLarge(const HttpRequest& r) {
    return "The response from " + r.url + " exceeded the size limit of " +
           std::to_string(r.maxResponseBytes) + " bytes";
}
std::string ClosedEarly(const HttpRequest& r) {
    return "Connection to " + r.url + " was closed before the response was complete";
}

SOAPProxy::SOAPProxy(std::string endpoint, std::string proxyUrl, int timeout, BindingStyle style,
                     std::unique_ptr<HttpTransport> transport)
    : endpoint_(std::move(endpoint)), proxyUrl_(std::move(proxyUrl)),
      timeout_(timeout > 0 ? timeout : 0), stall_(StallSecondsFromEnvironment()), style_(style),
      transport_(transport ? std::move(transport) : CreateHttpTransport()) {}

SOAPProxy::~SOAPProxy() = default;

const SOAPResponse& SOAPProxy::Execute(const SOAPMethod& method) {
    ReadUrls();
    ReserveRequestBuffer();
    XMLComposer::ComposeEnvelope(method, style_, body_);
    return Send(method.GetSoapAction());
}

const SOAPResponse& SOAPProxy::Execute(const SimpleMethod& method) {
    ReadUrls();
    ReserveRequestBuffer();
    XMLComposer::ComposeEnvelope(method, style_, body_);
    return Send(method.action);
}

void SOAPProxy::ReserveRequestBuffer() {
    // Room for a small envelope at once: a proxy's first request (the only one, for a script
    // that makes a proxy per call) would otherwise grow the buffer step by step.
    constexpr std::size_t kFirstRequestBuffer = 2048;
    if (body_.capacity() < kFirstRequestBuffer)
        body_.reserve(kFirstRequestBuffer);
}

void SOAPProxy::ReadUrls() {
    // The URLs do not change for the proxy's life; they are split once, on the first call
    // (where a bad one fails, every call).
    if (urlsRead_)
        return;
    const std::optional<Url> url = ParseUrl(endpoint_);
    if (!url || (url->scheme != "http" && url->scheme != "https")) {
        throw SOAPSocketException("Invalid endpoint URL (an http or https URL is needed)");
    }
    std::optional<Url> proxy;
    if (!proxyUrl_.empty()) {
        proxy = ParseUrl(proxyUrl_);
        if (!proxy || proxy->scheme != "http") {
            throw SOAPSocketException("Invalid proxy server URL (an http URL is needed)");
        }
        proxy->path = "/";
        proxyAddress_ = proxy->WithoutCredentials();
        hasProxyUser_ = proxy->user.has_value();
        proxyUser_ = proxy->user.value_or("");
        hasProxyPassword_ = proxy->password.has_value();
        proxyPassword_ = proxy->password.value_or("");
    }
    url_ = url->WithoutCredentials();
    hasUser_ = url->user.has_value();
    user_ = url->user.value_or("");
    hasPassword_ = url->password.has_value();
    password_ = url->password.value_or("");
    urlsRead_ = true;
}

// Posts the envelope composed in body_ and decodes the answer.
const SOAPResponse& SOAPProxy::Send(const std::optional<std::string>& action) {
    const auto started = std::chrono::steady_clock::now();
    // The request is kept too, so that its texts keep their storage from call to call.
    HttpRequest& request = request_;
    request.url = url_;
    if (hasUser_)
        request.user = user_;
    if (hasPassword_)
        request.password = password_;
    if (!proxyAddress_.empty()) {
        request.proxyUrl = proxyAddress_;
        if (hasProxyUser_)
            request.proxyUser = proxyUser_;
        if (hasProxyPassword_)
            request.proxyPassword = proxyPassword_;
    }
    request.soapAction = action;
    request.timeoutSeconds = timeout_;
    deadline_.reset();
    if (timeout_ > 0)
        deadline_ = CallDeadline{started + std::chrono::seconds(timeout_), TimedOut(request)};
    const CallDeadline* deadline = deadline_ ? &*deadline_ : nullptr;
    // A time-out the caller chose is the only limit; without one a silent peer still ends
    // the call.
    request.stallSeconds = timeout_ > 0 ? 0 : stall_;
    request.maxResponseBytes = maxResponseBytes_;
    request.keepConnection = keepConnection_;
    request.body = std::move(body_);
    // The buffer comes back to the proxy however the call ends.
    struct GiveBack {
        std::string& from;
        std::string& to;
        ~GiveBack() { to = std::move(from); }
    } giveBack{request.body, body_};

    // The log names the endpoint without its credentials and never the Authorization header.
    // Without a log the texts are not even composed.
    const bool logging = SOAPDebugger::IsOpen();
    if (logging) {
        std::string head = "\nRequest to " + request.url;
        if (!request.proxyUrl.empty())
            head += " through " + request.proxyUrl;
        head += "\nSOAPAction: ";
        head += request.soapAction ? "\"" + *request.soapAction + "\"" : "(none)";
        head += "\n";
        SOAPDebugger::Write(SOAPDebugger::kMessageLevel, head);
        SOAPDebugger::Write(SOAPDebugger::kMessageLevel, request.body);
        SOAPDebugger::Write(SOAPDebugger::kMessageLevel, "\n");
    }

    HttpResponse answer;
    try {
        answer = transport_->Post(request);
    } catch (const SOAPSocketException& e) {
        SOAPDebugger::Write(SOAPDebugger::kMessageLevel,
                            std::string("\nTransport failure: ") + e.what() + "\n");
        throw;
    }
    // The answer's text is read into the response tree; its storage serves the next answer.
    struct GiveBackAnswer {
        HttpTransport& transport;
        std::string& body;
        ~GiveBackAnswer() { transport.GiveBack(std::move(body)); }
    } giveBackAnswer{*transport_, answer.body};
    if (logging) {
        SOAPDebugger::Write(SOAPDebugger::kMessageLevel,
                            "\nResponse (HTTP " + std::to_string(answer.status) + "):\n");
        SOAPDebugger::Write(SOAPDebugger::kMessageLevel, answer.body);
        SOAPDebugger::Write(SOAPDebugger::kMessageLevel, "\n");
    }

    if (answer.status < 200 || answer.status > 299) {
        // A fault may come with any error status (SOAP 1.1 uses 500); anything else is HTTP's.
        try {
            response_ = ParseResponse(answer.body, deadline);
        } catch (const SOAPFaultException&) {
            throw;
        } catch (const SOAPSocketException&) {
            throw; // time is up
        } catch (const SOAPException&) {
        }
        std::string message = "HTTP error " + std::to_string(answer.status);
        const std::string text = StatusText(answer.status);
        if (!text.empty())
            message += " " + text;
        throw SOAPSocketException(message + " from " + request.url);
    }
    CheckDeadline();
    response_ = ParseResponse(answer.body, deadline);
    return response_;
}

void SOAPProxy::ReleaseCallMemory() {
    response_ = SOAPResponse();
    // Small requests keep their buffer: the next call writes into it without growing it.
    constexpr std::size_t kKeptRequestBuffer = 64 * 1024;
    if (body_.capacity() > kKeptRequestBuffer)
        std::string().swap(body_);
}

void SOAPProxy::CheckDeadline() const {
    if (deadline_ && std::chrono::steady_clock::now() >= deadline_->at)
        throw SOAPSocketException(deadline_->message);
}

SOAPProxy* InitSOAPProxy(const char* endpoint, int timeout, int style) {
    return InitSOAPProxyEx(endpoint, nullptr, timeout, style);
}

SOAPProxy* InitSOAPProxyEx(const char* endpoint, const char* proxyUrl, int timeout, int style) {
    BindingStyle s = BindingStyle::Default;
    if (style == 1)
        s = BindingStyle::Document;
    if (style == 2)
        s = BindingStyle::Rpc;
    try {
        return new SOAPProxy(endpoint ? endpoint : "", proxyUrl ? proxyUrl : "", timeout, s,
                             nullptr);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void DeleteSOAPProxy(SOAPProxy* proxy) {
    delete proxy;
}

void ReleaseLibraryResources() {
    SOAPDebugger::Close();
    ShutdownXerces();
    detail::ReleaseSmallReader();
    ShutdownHttpTransport();
}

} // namespace kf::easysoap
