/*
 * Runs LoopbackServer. The constructor opens a listening socket and starts an accept thread, which
 * gives each accepted connection a worker thread running Serve. Serve parses requests on its
 * connection one after another and records each under the mutex. It then takes the next canned
 * response, queued ones first and then the default, and writes it or misbehaves as its Behaviour
 * says. stop_, read under the same mutex, is how every thread learns to end. Since each socket
 * wait lasts at most 50 ms, the destructor's joins finish soon after it sets stop_. Envelope and
 * FaultEnvelope build the SOAP texts the tests answer with.
 */
#include "loopbackserver.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "sockets.h"

namespace kf::soaptest {
namespace {

using sockets::Socket;

// Loops because one send may take only part of the data. Returns false at the first send that
// fails or returns 0, leaving the rest unsent.
bool SendAll(Socket s, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const int n = sockets::Send(s, data.data() + done, data.size() - done);
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Used on header names, so lookups by lower-case name match whatever case the client sent.
std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Strips spaces and tabs at both ends; an all-blank string becomes empty.
std::string Trim(const std::string& s) {
    const auto a = s.find_first_not_of(" \t");
    if (a == std::string::npos)
        return {};
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// Reason phrase for the status line; any unlisted code gets the generic word Status.
const char* Reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

std::optional<std::string> RecordedRequest::Header(const std::string& lowerName) const {
    auto it = headers.find(lowerName);
    if (it == headers.end())
        return std::nullopt;
    return it->second;
}

// ListenOnLoopback fills port_ before the accept thread starts, so Port and Url are ready when the
// constructor returns.
LoopbackServer::LoopbackServer() {
    listener_ = sockets::ListenOnLoopback(port_);
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

// stop_ is set under the lock, and the accept thread is joined before workers_ is walked, so no
// worker is added during the walk. Each worker sees stop_ after at most one 50 ms wait.
LoopbackServer::~LoopbackServer() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    acceptor_.join();
    for (auto& w : workers_)
        w.join();
    sockets::Close(listener_);
}

std::string LoopbackServer::Url(const std::string& path) const {
    return "http://" + HostPort() + path;
}

std::string LoopbackServer::HostPort() const {
    return "127.0.0.1:" + std::to_string(port_);
}

void LoopbackServer::Enqueue(CannedResponse response) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(response));
}

void LoopbackServer::SetDefault(CannedResponse response) {
    std::lock_guard lock(mutex_);
    default_ = std::move(response);
}

std::vector<RecordedRequest> LoopbackServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

int LoopbackServer::Connections() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

// Each queued response is used once, in order; the default is copied, so it can answer any number
// of requests.
CannedResponse LoopbackServer::Next() {
    std::lock_guard lock(mutex_);
    if (queue_.empty())
        return default_;
    CannedResponse r = std::move(queue_.front());
    queue_.pop_front();
    return r;
}

void LoopbackServer::AcceptLoop() {
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stop_)
                return;
        }
        // Polling with a short wait, not blocking in Accept, lets the loop come back to check
        // stop_.
        if (!sockets::Readable(listener_))
            continue;
        const Socket c = sockets::Accept(listener_);
        if (c == sockets::kNoSocket)
            continue;
        std::lock_guard lock(mutex_);
        // Connection numbers start at 1 and are taken under the same lock that Connections reads.
        const int number = ++connections_;
        workers_.emplace_back([this, c, number] { Serve(c, number); });
    }
}

// Serves one connection until the peer closes, the server stops or a canned behaviour ends it,
// then shuts the socket down.
void LoopbackServer::Serve(std::intptr_t s, int number) {
    std::string buffer;
    auto stopping = [this] {
        std::lock_guard lock(mutex_);
        return stop_;
    };
    // Reads until `need` bytes are buffered or `marker` appears; false when the peer closed.
    auto fill = [&](auto done) {
        while (!done()) {
            if (stopping())
                return false;
            // After a 50 ms wait with nothing to read, the loop goes back to check stopping.
            if (!sockets::Readable(s))
                continue;
            char chunk[4096];
            const int n = sockets::Receive(s, chunk, sizeof chunk);
            if (n <= 0)
                return false;
            buffer.append(chunk, static_cast<std::size_t>(n));
        }
        return true;
    };
    for (;;) {
        // The buffer may already hold the next head, received together with an earlier body.
        if (!fill([&] { return buffer.find("\r\n\r\n") != std::string::npos; }))
            break;
        const std::size_t headEnd = buffer.find("\r\n\r\n");
        RecordedRequest request;
        request.connection = number;
        std::string head = buffer.substr(0, headEnd);
        // Drops the head and its four-byte terminator, leaving any body bytes already received at
        // the front of the buffer.
        buffer.erase(0, headEnd + 4);
        std::size_t lineEnd = head.find("\r\n");
        const std::string requestLine = head.substr(0, lineEnd);
        const std::size_t sp1 = requestLine.find(' ');
        const std::size_t sp2 = requestLine.find(' ', sp1 + 1);
        request.method = requestLine.substr(0, sp1);
        // Example: the line POST /svc HTTP/1.1 gives method POST and target /svc.
        request.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
        request.viaProxy = request.target.rfind("http://", 0) == 0;
        // The last header line has no CRLF after it, because the head was cut before the blank
        // line. lineEnd then becomes npos, substr takes the rest and the loop ends.
        while (lineEnd != std::string::npos) {
            const std::size_t start = lineEnd + 2;
            lineEnd = head.find("\r\n", start);
            const std::string line = head.substr(start, lineEnd - start);
            const std::size_t colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            // A repeated header keeps only its last value.
            request.headers[Lower(Trim(line.substr(0, colon)))] = Trim(line.substr(colon + 1));
        }
        // Without Content-Length the body is taken as empty.
        std::size_t length = 0;
        if (auto cl = request.Header("content-length"))
            length = std::stoul(*cl);
        // Waits for the whole body; any bytes beyond it stay in the buffer for the next request on
        // this connection.
        if (!fill([&] { return buffer.size() >= length; }))
            break;
        request.body = buffer.substr(0, length);
        buffer.erase(0, length);
        {
            std::lock_guard lock(mutex_);
            // Recorded before the answer is chosen, so requests that get no answer still appear in
            // Requests.
            requests_.push_back(request);
        }
        const CannedResponse r = Next();
        using B = CannedResponse::Behaviour;
        if (r.behaviour == B::CloseAtOnce)
            break;
        if (r.behaviour == B::NeverAnswer) {
            // Keeps the connection open and silent until the server stops.
            while (!stopping())
                sockets::Readable(s);
            break;
        }
        std::string out = "HTTP/1.1 " + std::to_string(r.status) + " " + Reason(r.status) + "\r\n";
        out += "Content-Type: " + r.contentType + "\r\n";
        if (r.behaviour == B::EndlessChunked) {
            char size[32];
            // Chunk size in hexadecimal, as chunked encoding requires; for example, a 26-byte body
            // gives 1a.
            std::snprintf(size, sizeof size, "%zx\r\n", r.body.size());
            const std::string chunk = size + r.body + "\r\n";
            if (SendAll(s, out + "Transfer-Encoding: chunked\r\n\r\n")) {
                // Chunks go out while the client reads them; one that stops reading
                // must not hold the server past its end.
                while (!stopping()) {
                    // Sends only when there is room, so a client that stops reading leaves this
                    // loop polling stopping() rather than blocked in send.
                    if (sockets::Writable(s) && !SendAll(s, chunk))
                        break;
                }
            }
            break;
        }
        out += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
        out += "Connection: keep-alive\r\n\r\n";
        // Example: a 1000-byte body sends headers announcing 1000 bytes, then only the first 500.
        if (r.behaviour == B::CloseMidResponse || r.behaviour == B::StallMidResponse) {
            SendAll(s, out + r.body.substr(0, r.body.size() / 2));
            // A stall holds the connection until the server stops; a close leaves at once.
            while (r.behaviour == B::StallMidResponse && !stopping())
                sockets::Readable(s);
            break;
        }
        // A failed send ends the connection; a successful one loops back for the next request on
        // it.
        if (!SendAll(s, out + r.body))
            break;
    }
    sockets::ShutdownAndClose(s);
}

// Wraps the content in a SOAP 1.1 Envelope and Body that declare the soap, xsi, xsd and enc
// prefixes.
std::string Envelope(const std::string& bodyContent) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
           "xmlns:enc=\"http://schemas.xmlsoap.org/soap/encoding/\">"
           "<soap:Body>" +
           bodyContent + "</soap:Body></soap:Envelope>";
}

std::string FaultEnvelope(const std::string& code, const std::string& string,
                          const std::string& detail) {
    std::string content =
        "<soap:Fault><faultcode>" + code + "</faultcode><faultstring>" + string + "</faultstring>";
    // The detail element is added only for non-empty detail.
    if (!detail.empty())
        content += "<detail><info>" + detail + "</info></detail>";
    return Envelope(content + "</soap:Fault>");
}

} // namespace kf::soaptest
