// The HTTP edge on Windows: WinHTTP. The session and the connection handle stay open
// while the proxy lives, so WinHTTP keeps the TCP connection alive between requests.
// winsock2.h must come before windows.h.
#include <winsock2.h>

#include <windows.h>
#include <winhttp.h>

#include "kf/easysoap/httptransport.h"
#include "kf/easysoap/soapbase64.h"
#include "kf/easysoap/soapexception.h"
#include "kf/easysoap/url.h"

namespace kf::easysoap {
namespace {

// Converts UTF-8 to UTF-16 for WinHTTP. The first call measures the result and the second
// converts; empty input or a failed measurement gives an empty string.
std::wstring Wide(const std::string& utf8) {
    if (utf8.empty())
        return {};
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) {
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    }
    return out;
}

// Joins user and password with a colon, an absent part counting as empty; for example, user a with
// no password encodes a: followed by nothing.
std::string Basic(const std::optional<std::string>& user,
                  const std::optional<std::string>& password) {
    const std::string pair = user.value_or("") + ":" + password.value_or("");
    return "Basic " + SOAPBase64Base::Encode(pair.data(), pair.size());
}

// Owns one WinHTTP handle and closes it on Reset or destruction; copying is deleted, so each
// handle is closed once.
class Handle {
public:
    Handle() = default;
    explicit Handle(HINTERNET h) : h_(h) {}
    ~Handle() { Reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    // Closes the handle held so far before taking the new one.
    void Reset(HINTERNET h = nullptr) {
        if (h_)
            WinHttpCloseHandle(h_);
        h_ = h;
    }
    HINTERNET get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }

private:
    HINTERNET h_ = nullptr;
};

// Keeps a session and a connection handle across Post calls and reopens them only when the proxy
// name, host or port changes. It also caches the prepared request texts and spare storage for the
// next answer body.
class WinHttpTransport : public HttpTransport {
public:
    // Prepares the request texts and makes sure session and connection handles exist. It then
    // opens a request, sends headers and body, and reads the status and body within the size
    // limit. Each WinHTTP failure goes through Fail, which throws SOAPSocketException.
    HttpResponse Post(const HttpRequest& request) override {
        // WinHTTP closes a session's connections with the session: a request that is not to
        // keep its connection ends the session however it ends, and the next one opens anew.
        struct CloseUnlessKept {
            WinHttpTransport& t;
            bool keep;
            ~CloseUnlessKept() {
                if (!keep) {
                    // connect_ is reset before session_, so the connection handle closes before
                    // the session it belongs to.
                    t.connect_.Reset();
                    t.session_.Reset();
                }
            }
        } closing{*this, request.keepConnection};
        const Prepared& p = Prepare(request);
        const std::string& proxyName = p.proxyName;
        const bool secure = p.secure;
        // The proxy is fixed when a session opens, so a new proxy needs a new session; connect_
        // belongs to the old session and is closed first.
        if (!session_ || proxyName != proxyName_) {
            connect_.Reset();
            const std::wstring wideProxy = Wide(proxyName);
            session_.Reset(WinHttpOpen(
                L"kf-easysoap/1.0",
                proxyName.empty() ? WINHTTP_ACCESS_TYPE_NO_PROXY : WINHTTP_ACCESS_TYPE_NAMED_PROXY,
                proxyName.empty() ? WINHTTP_NO_PROXY_NAME : wideProxy.c_str(),
                WINHTTP_NO_PROXY_BYPASS, 0));
            // Fail reads GetLastError, so it must come straight after the failed call.
            if (!session_)
                Fail(request);
            proxyName_ = proxyName;
        }
        // WinHTTP limits each step, not the whole exchange: the stall limit fits it exactly.
        const int ms =
            (request.timeoutSeconds > 0 ? request.timeoutSeconds : request.stallSeconds) * 1000;
        WinHttpSetTimeouts(session_.get(), ms, ms, ms, ms);
        // The connection handle is reused while the UTF-8 host and the port match those it was
        // opened for.
        if (!connect_ || p.url.host != host_ || p.url.port != port_) {
            connect_.Reset(WinHttpConnect(session_.get(), p.host.c_str(),
                                          static_cast<INTERNET_PORT>(p.url.port), 0));
            if (!connect_)
                Fail(request);
            host_ = p.url.host;
            port_ = p.url.port;
        }
        // A new request handle for each call, closed when req leaves scope.
        Handle req(WinHttpOpenRequest(connect_.get(), L"POST", p.path.c_str(), nullptr,
                                      WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                      secure ? WINHTTP_FLAG_SECURE : 0));
        if (!req)
            Fail(request);
        // On the request as well: not every WinHTTP passes the session's values on.
        WinHttpSetTimeouts(req.get(), ms, ms, ms, ms);
        DWORD responseTimeout = static_cast<DWORD>(ms);
        WinHttpSetOption(req.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &responseTimeout,
                         sizeof responseTimeout);
        // Only for https through a proxy; for plain http the credentials were already put in the
        // headers as Proxy-Authorization.
        if (!proxyName.empty() && request.proxyUser && secure) {
            // Through a tunnel the proxy credentials belong to the CONNECT request.
            WinHttpSetOption(req.get(), WINHTTP_OPTION_PROXY_USERNAME,
                             const_cast<wchar_t*>(p.proxyUser.c_str()),
                             static_cast<DWORD>(p.proxyUser.size()));
            WinHttpSetOption(req.get(), WINHTTP_OPTION_PROXY_PASSWORD,
                             const_cast<wchar_t*>(p.proxyPassword.c_str()),
                             static_cast<DWORD>(p.proxyPassword.size()));
        }
        const std::wstring& wideHeaders = p.headers;
        const DWORD length = static_cast<DWORD>(request.body.size());
        // A header length of -1 means the header string is null-terminated. The body goes out in
        // one piece, its length given both as the optional data and as the total.
        if (!WinHttpSendRequest(req.get(), wideHeaders.c_str(), static_cast<DWORD>(-1L),
                                const_cast<char*>(request.body.data()), length, length, 0) ||
            !WinHttpReceiveResponse(req.get(), nullptr)) {
            Fail(request);
        }
        HttpResponse response;
        // Takes the storage GiveBack saved and empties it, so its capacity serves this answer but
        // none of the old bytes remain.
        response.body = std::move(spareBody_);
        response.body.clear();
        DWORD status = 0;
        DWORD size = sizeof status;
        WinHttpQueryHeaders(req.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                            WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX);
        response.status = static_cast<int>(status);
        DWORD expected = 0;
        size = sizeof expected;
        // A known Content-Length lets an oversized answer be refused before reading, and a short
        // body be detected afterwards.
        const bool hasLength = WinHttpQueryHeaders(
            req.get(), WINHTTP_QUERY_CONTENT_LENGTH | WINHTTP_QUERY_FLAG_NUMBER,
            WINHTTP_HEADER_NAME_BY_INDEX, &expected, &size, WINHTTP_NO_HEADER_INDEX);
        const std::uint64_t limit = request.maxResponseBytes;
        // A limit of 0 means no limit.
        if (limit && hasLength && expected > limit)
            throw SOAPSocketException(TooLarge(request));
        for (;;) {
            DWORD available = 0;
            if (!WinHttpQueryDataAvailable(req.get(), &available))
                Fail(request);
            if (available == 0)
                break;
            const std::size_t old = response.body.size();
            // Grows the body by what is available, then shrinks it to what was actually read.
            response.body.resize(old + available);
            DWORD read = 0;
            if (!WinHttpReadData(req.get(), response.body.data() + old, available, &read)) {
                Fail(request);
            }
            response.body.resize(old + read);
            // Checked after every read, so an answer without Content-Length is also cut off once
            // it passes the limit.
            if (limit && response.body.size() > limit)
                throw SOAPSocketException(TooLarge(request));
            if (read == 0)
                break;
        }
        // Fewer bytes than Content-Length announced means the connection ended early.
        if (hasLength && response.body.size() < expected) {
            throw SOAPSocketException(ClosedEarly(request));
        }
        return response;
    }

    // Storage whose capacity is above 64 KiB is freed when body goes out of scope; smaller storage
    // is kept for the next Post.
    void GiveBack(std::string&& body) override {
        // Small answers' storage serves the next answer; a large one's goes.
        if (body.capacity() <= 64 * 1024)
            spareBody_ = std::move(body);
    }

private:
    // What a request's texts make for WinHTTP. Calls through one proxy send alike requests:
    // the last request's are kept, and made again only when one of its texts differs.
    struct Prepared {
        // The texts they were made from.
        std::string endpoint, proxyUrl;
        // Optional texts, so a missing value and an empty one compare as different; for example,
        // no SOAPAction is not the same as an empty one.
        std::optional<std::string> soapAction, user, password, proxyUser8, proxyPassword8;
        // What was made of them.
        Url url;
        bool secure = false;
        std::string proxyName; // host:port of the proxy server, empty without one
        std::wstring host, path, headers, proxyUser, proxyPassword;

        // True only when every source text matches; any difference makes Prepare rebuild
        // everything.
        bool MadeFrom(const HttpRequest& r) const {
            return endpoint == r.url && proxyUrl == r.proxyUrl && soapAction == r.soapAction &&
                   user == r.user && password == r.password && proxyUser8 == r.proxyUser &&
                   proxyPassword8 == r.proxyPassword;
        }
    };

    // Returns the cached texts when the request matches them. Otherwise it clears the cache first,
    // so a throw on a bad URL leaves no stale entry, and builds anew.
    const Prepared& Prepare(const HttpRequest& request) {
        if (prepared_ && prepared_->MadeFrom(request))
            return *prepared_;
        prepared_.reset();
        Prepared p;
        const std::optional<Url> url = ParseUrl(request.url);
        if (!url)
            throw SOAPSocketException("Invalid endpoint URL " + request.url);
        p.url = *url;
        // Only the https scheme turns on a secure request and the tunnel path for proxy
        // credentials.
        p.secure = url->scheme == "https";
        if (!request.proxyUrl.empty()) {
            const std::optional<Url> proxy = ParseUrl(request.proxyUrl);
            if (!proxy)
                throw SOAPSocketException("Invalid proxy server URL " + request.proxyUrl);
            // Only the host and port of the proxy URL go into the proxy name given to the session.
            p.proxyName = proxy->host + ":" + std::to_string(proxy->port);
        }
        p.host = Wide(url->host);
        p.path = Wide(url->path);
        // The whole header block is one CRLF-separated string, converted to UTF-16 once per
        // preparation.
        std::string headers = "Content-Type: text/xml; charset=utf-8\r\n";
        if (request.soapAction)
            headers += "SOAPAction: \"" + *request.soapAction + "\"\r\n";
        // Authorization is sent only when a user is set; a password without a user adds nothing.
        if (request.user)
            headers += "Authorization: " + Basic(request.user, request.password) + "\r\n";
        if (!p.proxyName.empty() && request.proxyUser) {
            if (p.secure) {
                p.proxyUser = Wide(*request.proxyUser);
                p.proxyPassword = Wide(request.proxyPassword.value_or(""));
            } else {
                headers +=
                    "Proxy-Authorization: " + Basic(request.proxyUser, request.proxyPassword) +
                    "\r\n";
            }
        }
        p.headers = Wide(headers);
        p.endpoint = request.url;
        p.proxyUrl = request.proxyUrl;
        p.soapAction = request.soapAction;
        p.user = request.user;
        p.password = request.password;
        p.proxyUser8 = request.proxyUser;
        p.proxyPassword8 = request.proxyPassword;
        prepared_ = std::move(p);
        return *prepared_;
    }

    // Maps GetLastError of the call that just failed to a SOAPSocketException whose message
    // depends on the kind of error. Because it never returns, callers carry on as if their call
    // had succeeded.
    [[noreturn]] static void Fail(const HttpRequest& request) {
        const DWORD error = GetLastError();
        switch (error) {
        // Wine's WinHTTP passes some socket errors on as they are.
        case ERROR_WINHTTP_CANNOT_CONNECT:
        case WSAECONNREFUSED:
            throw SOAPSocketException(ConnectFailed(request));
        case ERROR_WINHTTP_NAME_NOT_RESOLVED:
            throw SOAPSocketException(HostNotFound(request));
        case ERROR_WINHTTP_TIMEOUT:
        case WSAETIMEDOUT:
            throw SOAPSocketException(TimedOut(request));
        case ERROR_WINHTTP_CONNECTION_ERROR:
        case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
        case WSAECONNRESET:
        case WSAECONNABORTED:
            throw SOAPSocketException(ClosedEarly(request));
        case ERROR_WINHTTP_SECURE_FAILURE:
            throw SOAPSocketException("Secure connection to " + request.url + " failed");
        // Any other code is reported with its number.
        default:
            throw SOAPSocketException("HTTP transport to " + request.url +
                                      " failed (WinHTTP error " + std::to_string(error) + ")");
        }
    }

    // Both handles outlive single calls unless a request is not to keep its connection.
    Handle session_;
    Handle connect_;
    // proxyName_, host_ and port_ record what session_ and connect_ were opened for, and are
    // compared on each Post.
    std::string proxyName_;
    std::string host_;
    int port_ = 0;
    // Emptied-in-use storage handed back after a small answer, taken up by the next Post.
    std::string spareBody_;
    // The texts of the last prepared request, empty until the first Post or after a failed
    // preparation.
    std::optional<Prepared> prepared_;
};

} // namespace

// Each call gives a separate transport with its own session and cache.
std::unique_ptr<HttpTransport> CreateHttpTransport() {
    return std::make_unique<WinHttpTransport>();
}

void ShutdownHttpTransport() {} // WinHTTP needs no process-wide set-up

} // namespace kf::easysoap
