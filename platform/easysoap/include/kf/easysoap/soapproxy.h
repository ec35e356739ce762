// A connection to one SOAP endpoint. Executes requests over HTTP/1.1 and keeps the
// connection alive between requests for as long as the proxy lives.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "kf/easysoap/httptransport.h"
#include "kf/easysoap/responseparser.h"
#include "kf/easysoap/soapmethod.h"
#include "kf/easysoap/soapresponse.h"
#include "kf/easysoap/xmlcomposer.h"

namespace kf::easysoap {

class SOAPProxy {
public:
    // endpoint: http(s)://[user[:password]@]host[:port]/path; credentials are sent as basic
    // authentication. proxyUrl (may be empty): http://[user[:password]@]host:port[/].
    // timeout: seconds for the whole exchange; 0 or less: no limit on the whole exchange, but
    // a connection that carries no byte for the stall limit ends the call.
    SOAPProxy(std::string endpoint, std::string proxyUrl, int timeout, BindingStyle style,
              std::unique_ptr<HttpTransport> transport);
    ~SOAPProxy();
    SOAPProxy(const SOAPProxy&) = delete;
    SOAPProxy& operator=(const SOAPProxy&) = delete;

    // The stall limit; the environment variable KF_SOAP_STALL_SECONDS may shorten it.
    static constexpr int kDefaultStallSeconds = 300;
    static constexpr std::uint64_t kDefaultMaxResponseBytes = 256ull * 1024 * 1024;

    // A larger answer body ends the call with SOAPSocketException; 0: no limit.
    void SetMaxResponseSize(std::uint64_t bytes) { maxResponseBytes_ = bytes; }
    void SetStallSeconds(int seconds) { stall_ = seconds > 0 ? seconds : 0; }
    // false: every call has a connection of its own, closed once its answer is in; the proxy
    // with its HTTP set-up stays for the next call.
    void SetKeepConnection(bool keep) { keepConnection_ = keep; }
    // Frees the last response and a large request buffer, for a proxy that waits between
    // calls without holding what the last one used.
    void ReleaseCallMemory();

    // Sends the method and decodes the answer. A SOAP fault raises SOAPFaultException, a
    // transport failure or an HTTP error without a fault SOAPSocketException, a response
    // that is not a SOAP envelope SOAPException. The response lives until the next Execute.
    const SOAPResponse& Execute(const SOAPMethod& method);
    // The same for a request of simple values, written without a parameter tree.
    const SOAPResponse& Execute(const SimpleMethod& method);

    BindingStyle GetBindingStyle() const { return style_; }

    // The time-out bounds the whole call: sending, the answer, reading it and what the caller
    // makes of it. Raises SOAPSocketException once the last call's time is up; nothing without
    // a time-out.
    void CheckDeadline() const;

private:
    void ReadUrls();
    void ReserveRequestBuffer();
    const SOAPResponse& Send(const std::optional<std::string>& action);

    std::string endpoint_;
    std::string proxyUrl_;
    int timeout_;
    int stall_;
    std::uint64_t maxResponseBytes_ = kDefaultMaxResponseBytes;
    BindingStyle style_;
    bool keepConnection_ = true;
    std::unique_ptr<HttpTransport> transport_;
    SOAPResponse response_;
    // What every call reuses: the endpoint and proxy URLs split on the first call, and the
    // request text's buffer.
    bool urlsRead_ = false;
    std::string url_, user_, password_, proxyAddress_, proxyUser_, proxyPassword_;
    bool hasUser_ = false, hasPassword_ = false, hasProxyUser_ = false, hasProxyPassword_ = false;
    std::string body_;
    HttpRequest request_;
    std::optional<CallDeadline> deadline_; // of the last call, with a time-out
};

// What the extension calls; style is the BindingStyle's number. Null only when memory runs out;
// an endpoint that is not an http(s) URL fails at Execute with SOAPSocketException.
SOAPProxy* InitSOAPProxy(const char* endpoint, int timeout, int style);
SOAPProxy* InitSOAPProxyEx(const char* endpoint, const char* proxyUrl, int timeout, int style);
void DeleteSOAPProxy(SOAPProxy* proxy);

// Frees what the library set up for the whole process (the XML parser, the HTTP library,
// the log file). For a module that is about to be unloaded; no proxy may be alive.
void ReleaseLibraryResources();

} // namespace kf::easysoap
