// The HTTP edge on Linux: one libcurl easy handle per proxy, so its connection is reused.
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kf/easysoap/httptransport.h"
#include "kf/easysoap/soapexception.h"

namespace kf::easysoap {
namespace {

std::mutex g_curlMutex;
bool g_curlUp = false;

void EnsureCurlInitialized() {
    std::lock_guard lock(g_curlMutex);
    if (!g_curlUp)
        g_curlUp = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}

// The answer body as it arrives, up to the request's size limit.
struct Sink {
    std::string* body;
    std::uint64_t limit; // 0: none
    bool exceeded = false;
};

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
    Sink& sink = *static_cast<Sink*>(user);
    const std::size_t n = size * count;
    if (sink.limit && sink.body->size() + n > sink.limit) {
        sink.exceeded = true;
        return 0; // ends the transfer with CURLE_WRITE_ERROR
    }
    sink.body->append(data, n);
    return n;
}

// When the connection last carried a byte either way.
struct Watch {
    std::chrono::steady_clock::duration limit;
    curl_off_t moved = -1;
    std::chrono::steady_clock::time_point since = std::chrono::steady_clock::now();
    bool stalled = false;
};

// Called at least once a second while a transfer runs, also when nothing moves.
int CheckStall(void* user, curl_off_t downTotal, curl_off_t downNow, curl_off_t upTotal,
               curl_off_t upNow) {
    (void)downTotal;
    (void)upTotal;
    Watch& watch = *static_cast<Watch*>(user);
    const auto now = std::chrono::steady_clock::now();
    if (downNow + upNow != watch.moved) {
        watch.moved = downNow + upNow;
        watch.since = now;
        return 0;
    }
    watch.stalled = now - watch.since >= watch.limit;
    return watch.stalled ? 1 : 0;
}

// The options of a request that last for the handle's life; a request that differs in them
// starts from a reset handle.
struct Settings {
    std::optional<std::string> user, password;
    std::string proxyUrl;
    std::optional<std::string> proxyUser, proxyPassword;
    bool operator==(const Settings&) const = default;
};

Settings SettingsOf(const HttpRequest& r) {
    return {r.user, r.password, r.proxyUrl, r.proxyUser, r.proxyPassword};
}

// An easy handle with what it was set up for. It outlives the proxy that used it when its
// connection is closed: a proxy that makes one call per connection (or a script that makes a
// proxy per call) then finds it ready, its options set, rather than making and setting up a
// new one each time.
struct CurlHandle {
    CURL* curl = curl_easy_init();
    char error[CURL_ERROR_SIZE] = "";
    std::optional<Settings> settings; // of the last Configure
    curl_slist* headers = nullptr;
    std::optional<std::string> headersAction;
    std::size_t lastBody = 0;
    std::string spareBody;       // storage of an earlier answer, for the next
    bool connectionOpen = false; // the last request may have left its connection open

    CurlHandle() = default;
    CurlHandle(const CurlHandle&) = delete;
    CurlHandle& operator=(const CurlHandle&) = delete;
    ~CurlHandle() {
        if (curl)
            curl_easy_cleanup(curl);
        curl_slist_free_all(headers);
    }
};

// Handles whose proxies ended, without an open connection; guarded by g_curlMutex.
constexpr std::size_t kIdleHandles = 8;
std::vector<std::unique_ptr<CurlHandle>> g_idle;

std::unique_ptr<CurlHandle> TakeHandle() {
    {
        std::lock_guard lock(g_curlMutex);
        if (!g_idle.empty()) {
            std::unique_ptr<CurlHandle> h = std::move(g_idle.back());
            g_idle.pop_back();
            return h;
        }
    }
    EnsureCurlInitialized();
    return std::make_unique<CurlHandle>();
}

void GiveBackHandle(std::unique_ptr<CurlHandle> h) {
    // A handle that may hold an open connection is ended with it, as the proxy ends.
    if (!h || !h->curl || h->connectionOpen)
        return;
    std::lock_guard lock(g_curlMutex);
    if (g_curlUp && g_idle.size() < kIdleHandles)
        g_idle.push_back(std::move(h));
}

class CurlTransport : public HttpTransport {
public:
    CurlTransport() : h_(TakeHandle()) {}
    ~CurlTransport() override { GiveBackHandle(std::move(h_)); }
    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;

    HttpResponse Post(const HttpRequest& request) override {
        if (!h_->curl)
            throw SOAPMemoryException();
        CurlHandle& h = *h_;
        CURL* c = h.curl;
        // Calls through one proxy send alike requests: the handle keeps what does not change
        // (its open connection too), and only the request's own options are set again.
        Settings settings = SettingsOf(request);
        if (!h.settings || *h.settings != settings) {
            Configure(request);
            h.settings = std::move(settings);
        }
        if (!h.headers || h.headersAction != request.soapAction) {
            curl_slist_free_all(h.headers);
            h.headers = nullptr;
            h.headers = curl_slist_append(h.headers, "Content-Type: text/xml; charset=utf-8");
            h.headers = curl_slist_append(h.headers, "Expect:");
            if (request.soapAction) {
                const std::string action = "SOAPAction: \"" + *request.soapAction + "\"";
                h.headers = curl_slist_append(h.headers, action.c_str());
            }
            h.headersAction = request.soapAction;
            if (!h.headers)
                throw SOAPMemoryException();
        }
        HttpResponse response;
        response.body = std::move(h.spareBody);
        response.body.clear();
        // Answers of one proxy are alike in size: room for the last one's saves the string's
        // growing step by step (bounded, so one huge answer is not reserved again and again).
        response.body.reserve(std::min<std::size_t>(h.lastBody, kReserveLimit));
        h.error[0] = '\0';
        curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(request.timeoutSeconds));
        // libcurl's low-speed limit averages over a window of several seconds; the progress
        // callback ends the call when no byte has moved for exactly the stall time.
        Watch watch{std::chrono::seconds(request.stallSeconds)};
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, request.stallSeconds > 0 ? 0L : 1L);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &watch);
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(request.stallSeconds));
        // A declared length above the limit is refused before the body is read.
        curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(request.maxResponseBytes));
        Sink sink{&response.body, request.maxResponseBytes};
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, h.headers);
        // Closing adds nothing to the request: the connection just ends after the answer.
        curl_easy_setopt(c, CURLOPT_FORBID_REUSE, request.keepConnection ? 0L : 1L);
        h.connectionOpen = request.keepConnection;
        const CURLcode rc = curl_easy_perform(c);
        if (rc == CURLE_FILESIZE_EXCEEDED || (rc == CURLE_WRITE_ERROR && sink.exceeded))
            throw SOAPSocketException(TooLarge(request));
        if (rc == CURLE_ABORTED_BY_CALLBACK && watch.stalled)
            throw SOAPSocketException(TimedOut(request));
        if (rc != CURLE_OK)
            Fail(rc, h.error, request);
        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        response.status = static_cast<int>(status);
        h.lastBody = response.body.size();
        return response;
    }

    void GiveBack(std::string&& body) override {
        // Small answers' storage is kept with the handle (which may serve later proxies too);
        // a large one's goes, so that an idle handle holds little.
        if (h_ && body.capacity() <= kKeptAnswer)
            h_->spareBody = std::move(body);
    }

private:
    // Everything but the request's own options; keeps the open connection.
    void Configure(const HttpRequest& request) {
        CURL* c = h_->curl;
        curl_easy_reset(c);
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, h_->error);
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(c, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Collect);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &CheckStall);
        if (request.user) {
            curl_easy_setopt(c, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
            curl_easy_setopt(c, CURLOPT_USERNAME, request.user->c_str());
            curl_easy_setopt(c, CURLOPT_PASSWORD,
                             request.password ? request.password->c_str() : "");
        }
        // An empty proxy also keeps the environment's proxy variables out.
        curl_easy_setopt(c, CURLOPT_PROXY, request.proxyUrl.c_str());
        if (!request.proxyUrl.empty() && request.proxyUser) {
            curl_easy_setopt(c, CURLOPT_PROXYAUTH, CURLAUTH_BASIC);
            curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, request.proxyUser->c_str());
            curl_easy_setopt(c, CURLOPT_PROXYPASSWORD,
                             request.proxyPassword ? request.proxyPassword->c_str() : "");
        }
    }

    // The classified failures carry fixed texts, the same on every platform; others add
    // libcurl's own description.
    [[noreturn]] static void Fail(CURLcode rc, const char* detail, const HttpRequest& request) {
        switch (rc) {
        case CURLE_COULDNT_CONNECT:
            throw SOAPSocketException(ConnectFailed(request));
        case CURLE_COULDNT_RESOLVE_HOST:
            throw SOAPSocketException(HostNotFound(request));
        case CURLE_COULDNT_RESOLVE_PROXY:
            throw SOAPSocketException("Could not resolve the proxy server " + request.proxyUrl);
        case CURLE_OPERATION_TIMEDOUT:
            throw SOAPSocketException(TimedOut(request));
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
            throw SOAPSocketException(ClosedEarly(request));
        default:
            break;
        }
        std::string what = rc == CURLE_PEER_FAILED_VERIFICATION || rc == CURLE_SSL_CONNECT_ERROR
                               ? "Secure connection to " + request.url + " failed"
                               : "HTTP transport to " + request.url + " failed";
        throw SOAPSocketException(what + " (" +
                                  (detail && *detail ? detail : curl_easy_strerror(rc)) + ")");
    }

    static constexpr std::size_t kReserveLimit = 1 << 20;
    static constexpr std::size_t kKeptAnswer = 64 * 1024;
    std::unique_ptr<CurlHandle> h_;
};

} // namespace

std::unique_ptr<HttpTransport> CreateHttpTransport() {
    return std::make_unique<CurlTransport>();
}

void ShutdownHttpTransport() {
    std::vector<std::unique_ptr<CurlHandle>> idle;
    std::lock_guard lock(g_curlMutex);
    idle.swap(g_idle);
    idle.clear(); // before the library's own clean-up
    if (g_curlUp)
        curl_global_cleanup();
    g_curlUp = false;
}

} // namespace kf::easysoap
