// The HTTP edge: libcurl on Linux, WinHTTP on Windows; a test may supply its own.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kf::easysoap {

struct HttpRequest {
    std::string url; // without credentials
    std::optional<std::string> user, password;
    std::string proxyUrl; // empty: direct; without credentials
    std::optional<std::string> proxyUser, proxyPassword;
    std::optional<std::string> soapAction;
    std::string body;
    // The whole exchange; 0: no limit.
    int timeoutSeconds = 0;
    // Without a whole-exchange limit: the longest time the connection may carry no byte
    // (while connecting, sending or waiting for the answer); 0: none.
    int stallSeconds = 0;
    // The largest answer body accepted, in bytes; 0: no limit.
    std::uint64_t maxResponseBytes = 0;
    // false: the connection is closed once the answer is in, so that the next request opens
    // a new one (the transport itself, with its options, may stay for it).
    bool keepConnection = true;
};

struct HttpResponse {
    int status = 0;
    std::string body;
};

class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    // POST with Content-Type text/xml; charset=utf-8. Raises SOAPSocketException when no
    // complete answer arrives; any HTTP status is an answer.
    virtual HttpResponse Post(const HttpRequest& request) = 0;
    // The body of an answer its caller is done with: a transport may write a later answer into
    // its storage rather than allocate anew.
    virtual void GiveBack(std::string&& body) { (void)body; }
};

// A transport may come from the transports that proxies ended before (with their options
// set, their connections closed): a connection per call need not set up the HTTP library's
// handle each time.
std::unique_ptr<HttpTransport> CreateHttpTransport();
// Undoes the HTTP library's process-wide set-up, if any was done.
void ShutdownHttpTransport();

// Messages of the common transport failures, shared by the platform edges.
std::string ConnectFailed(const HttpRequest& request);
std::string HostNotFound(const HttpRequest& request);
// The time-out text, or the stall text when only the stall limit applied.
std::string TimedOut(const HttpRequest& request);
std::string TooLarge(const HttpRequest& request);
std::string ClosedEarly(const HttpRequest& request);

} // namespace kf::easysoap
