// Measures soapclientext and its SOAP library in one run, each figure beside a bare libcurl
// POST of the same bytes where one applies:
// - a small call through the extension (script runtime, proxy object, call handler) against
//   the loopback server, with and without the connection cache;
// - encoding and decoding of arrays of 100,000 and 1,000,000 ints, strings and structures:
//   time per item at both sizes, decode throughput in MB/s of XML, and the peak heap while
//   decoding against the response size (counted by the allocator below), each beside the gSOAP
//   client's serialising and decoding of the same values;
// - parsing an answer of 100,000 attributes beside one of the same size with few.
// Prints every figure with its target; exits 1 when a target is missed.
//
// soap_bench <soapclientext module> [--quick] [--calls-only | --arrays-only]
// soap_bench <soapclientext module> --callgrind: under valgrind --tool=callgrind, one dump per
// variant of the kept-connection call (see bench/soap_callgrind).

#include <curl/curl.h>
#include <malloc.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "figures.h"
#include "kf/easysoap/easysoap.h"
#include "kf/easysoap/responseparser.h"
#include "kf/kfruntime/exportsource.h"
#include "kf/kfruntime/extension.h"
#include "kf/kfruntime/runtime.h"
#include "kf/soap/aliascall.h"
#include "loopbackserver.h"
#ifdef KF_BENCH_GSOAP
#include "gsoapclient.h"
#endif

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

// --- Counting allocator --------------------------------------------------------------------
// Every operator new of the process (Xerces-C's memory manager included) goes through here.
// While a HeapPeak is alive each block is counted by the size malloc really gives plus its
// chunk header, so peaks are what the heap holds; outside, nothing is counted, so timings
// pay no more than a flag test. A header in front of each block tells whether it was counted.
namespace {
std::atomic<bool> g_counting{false};
std::atomic<long long> g_heapNow{0};
std::atomic<long long> g_heapPeak{0};
// Every heap allocation of this thread (malloc, calloc, realloc and so every operator new),
// counted always: the small call's allocations per call, libcurl's own included, so that the
// bare POST is counted like the others (the loopback server's thread counts its own).
thread_local long long t_news = 0;
constexpr std::size_t kHeader = 16; // keeps malloc's alignment

long long ChunkSize(void* base) {
    return static_cast<long long>(malloc_usable_size(base) - kHeader) + 8;
}

void* Allocate(std::size_t size) {
    void* base = std::malloc(size + kHeader);
    if (!base)
        throw std::bad_alloc();
    const bool counted = g_counting.load(std::memory_order_relaxed);
    *static_cast<bool*>(base) = counted;
    if (counted) {
        const long long chunk = ChunkSize(base);
        const long long now = g_heapNow.fetch_add(chunk, std::memory_order_relaxed) + chunk;
        long long peak = g_heapPeak.load(std::memory_order_relaxed);
        while (now > peak &&
               !g_heapPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
        }
    }
    return static_cast<char*>(base) + kHeader;
}

void Release(void* p) noexcept {
    if (!p)
        return;
    void* base = static_cast<char*>(p) - kHeader;
    if (*static_cast<bool*>(base))
        g_heapNow.fetch_sub(ChunkSize(base), std::memory_order_relaxed);
    std::free(base);
}
} // namespace

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t n, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);

void* malloc(std::size_t size) {
    ++t_news;
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
    ++t_news;
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) {
    ++t_news;
    return __libc_realloc(p, size);
}
}

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    Release(p);
}
void operator delete[](void* p) noexcept {
    Release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    Release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Release(p);
}

namespace {

namespace es = kf::easysoap;
namespace rt = kf::rt;
using Clock = std::chrono::steady_clock;

// Heap growth while it lives; blocks made before it are not counted when freed.
class HeapPeak {
public:
    HeapPeak() {
        g_heapNow.store(0);
        g_heapPeak.store(0);
        g_counting.store(true);
    }
    ~HeapPeak() { g_counting.store(false); }
    HeapPeak(const HeapPeak&) = delete;
    HeapPeak& operator=(const HeapPeak&) = delete;
    long long Bytes() const { return g_heapPeak.load(); }
};

double Seconds(const std::function<void()>& f) {
    const auto start = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Best of `rounds` of what `timed` measures (its seconds): the machine is shared, the fastest
// round is the least disturbed.
double Best(int rounds, const std::function<double()>& timed) {
    double best = 1e300;
    for (int i = 0; i < rounds; ++i)
        best = std::min(best, timed());
    return best;
}

// --- Figures and targets ---------------------------------------------------------------------

int g_missed = 0;

void Figure(const std::string& name, double value, const char* unit) {
    std::printf("  %-52s %12.3f %s\n", name.c_str(), value, unit);
}

void Target(const std::string& name, double value, const char* unit, bool atMost, double limit) {
    const bool ok = atMost ? value <= limit : value >= limit;
    if (!ok)
        ++g_missed;
    std::printf("  %-52s %12.3f %-6s target %s %.2f  %s\n", name.c_str(), value, unit,
                atMost ? "<=" : ">=", limit, ok ? "ok" : "MISSED");
}

// --- Test data -------------------------------------------------------------------------------

enum class Kind { Ints, Strings, Structs };
const char* KindName(Kind k) {
    return k == Kind::Ints ? "ints" : k == Kind::Strings ? "strings" : "structures";
}

const char* kEnvelopeHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\""
    " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
    " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
    " xmlns:enc=\"http://schemas.xmlsoap.org/soap/encoding/\""
    " xmlns:m=\"urn:bench\"><soap:Body>";

// A SOAP-encoded array response as a service writes it: one line per item.
std::string ArrayResponse(Kind k, std::size_t n) {
    std::string xml = kEnvelopeHead;
    const char* type = k == Kind::Ints ? "xsd:int" : k == Kind::Strings ? "xsd:string" : "m:Item";
    xml += "<m:GetResponse><values xsi:type=\"enc:Array\" enc:arrayType=\"";
    xml += type;
    xml += "[" + std::to_string(n) + "]\">\n";
    for (std::size_t i = 0; i < n; ++i) {
        if (k == Kind::Structs) {
            xml += "<item><id>" + std::to_string(i) + "</id><name>item " + std::to_string(i) +
                   "</name><price>" + std::to_string(i % 1000) + ".25</price></item>\n";
        } else {
            // Strings carry an escaped character, as real names do.
            xml += "<item>" +
                   (k == Kind::Ints ? std::to_string(i * 7919 % 2000000000)
                                    : "name-" + std::to_string(i) + " &amp; co") +
                   "</item>\n";
        }
    }
    xml += "</values></m:GetResponse></soap:Body></soap:Envelope>";
    return xml;
}

// --- Arrays: encode and decode through the extension's marshalling ------------------------

const char* kArrayProxySource =
    "$KFExportHeader$n_arrayproxy.srx\n"
    "global type n_arrayproxy from nonvisualobject\n"
    "end type\n"
    "\n"
    "type variables\n"
    "string xsd = \"http://www.w3.org/2001/XMLSchema\"\n"
    "string m = \"urn:bench\"\n"
    "string __m__item = \"m:Item(xsd:int id, xsd:string name, xsd:double price)@m\"\n"
    "end variables\n"
    "\n"
    "forward prototypes\n"
    "public:\n"
    "subroutine put(long values[]) alias for \"Put([in] xsd:int[SoapElementName=item] "
    "values)@urn:bench\"\n"
    "end prototypes\n";

const char* kItemSource = "$KFExportHeader$m__item.srs\n"
                          "global type m__item from structure\n"
                          "\tlong\t\tid\n"
                          "\tstring\t\tname\n"
                          "\tdouble\t\tprice\n"
                          "end type\n";

// The parameter lists of the alias texts, as the call handler hands them on.
std::u16string PutParameters(Kind k) {
    return k == Kind::Ints      ? u"([in] xsd:int[SoapElementName=item] values)"
           : k == Kind::Strings ? u"([in] xsd:string[SoapElementName=item] values)"
                                : u"([in] m:Item[SoapElementName=item] values)";
}
std::u16string GetParameters(Kind k) {
    return k == Kind::Ints      ? u"([out] xsd:int[SoapElementName=item] values)"
           : k == Kind::Strings ? u"([out] xsd:string[SoapElementName=item] values)"
                                : u"([out] m:Item[SoapElementName=item] values)";
}

rt::TypeSpec ArrayType(Kind k) {
    rt::TypeSpec t = k == Kind::Ints      ? rt::TypeSpec::Scalar(rt::ValueType::Long)
                     : k == Kind::Strings ? rt::TypeSpec::Scalar(rt::ValueType::String)
                                          : rt::TypeSpec::Class(u"m__item");
    t.isArray = true;
    return t;
}

// The export sources the runtime loads from files go to a folder of this run's own, so that two
// runs at once do not overwrite each other's files; it is removed when the program ends.
const std::filesystem::path& ScratchDir() {
    struct Dir {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("kf-soap-bench-" + std::to_string(getpid()));
        Dir() { std::filesystem::create_directories(path); }
        ~Dir() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static Dir dir;
    return dir.path;
}

std::u16string Widen(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

// A runtime with the proxy class and the structure class; the extension's marshalling is
// called as the call handler calls it, without the HTTP exchange.
class Marshalling {
public:
    Marshalling() {
        const auto& dir = ScratchDir();
        const auto proxy = dir / "n_arrayproxy.srx", item = dir / "m__item.srs";
        std::ofstream(proxy, std::ios::binary) << kArrayProxySource;
        std::ofstream(item, std::ios::binary) << kItemSource;
        rt::LoadExportSources(runtime_, {item.string(), proxy.string()});
        proxy_ = runtime_.NewObject(*runtime_.FindClass(u"n_arrayproxy"), true);
        item_ = runtime_.FindClass(u"m__item");
        for (std::size_t i = 0; i < item_->fields.size(); ++i) {
            if (item_->fields[i].name == u"id")
                idField_ = i;
            if (item_->fields[i].name == u"name")
                nameField_ = i;
            if (item_->fields[i].name == u"price")
                priceField_ = i;
        }
    }

    rt::Value ScriptArray(Kind k, std::size_t n) {
        auto array = std::make_shared<rt::Array>();
        array->itemType = ArrayType(k).type;
        if (k == Kind::Structs)
            array->itemClass = u"m__item";
        array->items.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            switch (k) {
            case Kind::Ints:
                array->items.push_back(rt::Value::Of(
                    rt::ValueType::Long, static_cast<std::int32_t>(i * 7919 % 2000000000)));
                break;
            case Kind::Strings:
                array->items.push_back(rt::Value::Of(rt::ValueType::String,
                                                     Widen("name-" + std::to_string(i) + " & co")));
                break;
            case Kind::Structs: {
                rt::ObjectRef o = runtime_.NewObject(*item_, false);
                o->fields[idField_] =
                    rt::Value::Of(rt::ValueType::Long, static_cast<std::int32_t>(i));
                o->fields[nameField_] =
                    rt::Value::Of(rt::ValueType::String, Widen("item " + std::to_string(i)));
                o->fields[priceField_] =
                    rt::Value::Of(rt::ValueType::Double, double(i % 1000) + 0.25);
                array->items.push_back(rt::Value::Of(rt::ValueType::Object, o));
                break;
            }
            }
        }
        rt::Value v = rt::Value::Of(ArrayType(k).type, array);
        v.isArray = true;
        return v;
    }

    // The request envelope for an array argument.
    std::string Encode(Kind k, const rt::Value& array) {
        rt::Runtime::Scope scope(runtime_);
        rt::Frame frame(runtime_);
        frame.AddValue(ArrayType(k), array, true);
        es::SOAPMethod method("Put", "urn:bench");
        kf::soap::BuildRequest(&runtime_, Proxy(), &frame, PutParameters(k), method);
        return es::XMLComposer::ComposeEnvelope(method, es::BindingStyle::Rpc);
    }

    // The script array the response lands in, as the script's variable holds it after the
    // call: ending it is the script's business, not the call's.
    rt::Value Decode(Kind k, const es::SOAPResponse& response) {
        rt::Runtime::Scope scope(runtime_);
        rt::Value target = rt::Value::Null(ArrayType(k).type, true);
        {
            rt::Frame frame(runtime_);
            frame.AddReference(&target, ArrayType(k), nullptr);
            kf::soap::ReadResponse(&runtime_, Proxy(), &frame, GetParameters(k), response);
        }
        return target;
    }

    static std::size_t Items(const rt::Value& array) {
        return array.null ? 0 : std::get<rt::ArrayRef>(array.data)->items.size();
    }

private:
    rt::ObjectHandle Proxy() {
        return runtime_.HandleFor(rt::Value::Of(rt::ValueType::Object, proxy_),
                                  rt::ValueType::Object);
    }

    rt::Runtime runtime_;
    rt::ObjectRef proxy_;
    const rt::ClassDef* item_ = nullptr;
    std::size_t idField_ = 0, nameField_ = 0, priceField_ = 0;
};

struct ArrayFigures {
    double gsoapDecodeSeconds = 0; // the gSOAP client's decoding of the same text (0: none)
    double gsoapEncodeSeconds = 0; // the gSOAP client's serialising of the same values (0: none)
    double encodeSeconds = 0;      // script array to request envelope
    double parseSeconds = 0;       // response text to parameter tree (the library)
    double decodeSeconds = 0;      // response text to script array (library and extension)
    std::size_t requestBytes = 0, responseBytes = 0;
    long long parsePeak = 0, decodePeak = 0;
};

void Check(std::size_t got, std::size_t n, const char* what) {
    if (got != n) {
        std::cerr << what << ": " << got << " items, not " << n << "\n";
        std::exit(2);
    }
}

std::size_t Occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

#ifdef KF_BENCH_GSOAP
kf::bench::GsoapEncoder::Kind GsoapKind(Kind k) {
    using G = kf::bench::GsoapEncoder::Kind;
    return k == Kind::Ints ? G::Ints : k == Kind::Strings ? G::Strings : G::Items;
}
#endif

ArrayFigures MeasureArrays(Marshalling& marshalling, Kind k, std::size_t n, int rounds) {
    ArrayFigures f;
    {
        const rt::Value array = marshalling.ScriptArray(k, n);
        std::string body;
        f.encodeSeconds = Best(rounds, [&] {
            body.clear();
            return Seconds([&] { body = marshalling.Encode(k, array); });
        });
        f.requestBytes = body.size();
        Check(Occurrences(body, "<item"), n, "encode");
    }
#ifdef KF_BENCH_GSOAP
    {
        kf::bench::GsoapEncoder gsoap(GsoapKind(k), n);
        std::size_t bytes = 0;
        f.gsoapEncodeSeconds =
            Best(rounds, [&] { return Seconds([&] { bytes = gsoap.Encode().size(); }); });
        if (bytes == 0) {
            std::cerr << "gSOAP's encoding failed\n";
            std::exit(2);
        }
    }
#endif
    const std::string xml = ArrayResponse(k, n);
    f.responseBytes = xml.size();
    // Trees are freed outside the timing: a response lives until the next call.
    f.parseSeconds = Best(rounds, [&] {
        std::optional<es::SOAPResponse> response;
        const double s = Seconds([&] { response = es::ParseResponse(xml); });
        Check(response->GetMethod().GetParameter("values").GetArray().size(), n, "parse");
        return s;
    });
    // The script array too is freed outside: gSOAP's decode below does not count freeing what
    // it made either.
    f.decodeSeconds = Best(rounds, [&] {
        std::optional<es::SOAPResponse> response;
        rt::Value array;
        const double s = Seconds([&] {
            response = es::ParseResponse(xml);
            array = marshalling.Decode(k, *response);
        });
        Check(Marshalling::Items(array), n, "decode");
        return s;
    });
#ifdef KF_BENCH_GSOAP
    if (k != Kind::Strings) {
        kf::bench::GsoapDecoder gsoap;
        f.gsoapDecodeSeconds = Best(rounds, [&] {
            std::size_t items = 0;
            const double s =
                Seconds([&] { items = k == Kind::Ints ? gsoap.Ints(xml) : gsoap.Items(xml); });
            Check(items, n, "gSOAP decode");
            gsoap.Free();
            return s;
        });
    }
#endif
    {
        HeapPeak peak;
        const es::SOAPResponse response = es::ParseResponse(xml);
        f.parsePeak = peak.Bytes();
    }
    {
        HeapPeak peak;
        const es::SOAPResponse response = es::ParseResponse(xml);
        Check(Marshalling::Items(marshalling.Decode(k, response)), n, "decode");
        f.decodePeak = peak.Bytes();
    }
    return f;
}

// --- The small call ----------------------------------------------------------------------------

const char* kProxySource =
    "$KFExportHeader$n_benchproxy.srx\n"
    "global type n_benchproxy from nonvisualobject\n"
    "end type\n"
    "\n"
    "type variables\n"
    "string endpoint = \"@ENDPOINT@\"\n"
    "string xsd = \"http://www.w3.org/2001/XMLSchema\"\n"
    "string BindingStyle = \"rpc\"\n"
    "end variables\n"
    "\n"
    "forward prototypes\n"
    "public:\n"
    "function string echo(string s, string t) alias for \"Echo([in] "
    "xsd:string s, [in] xsd:string t)return xsd:string r@urn:bench@urn:bench#Echo\"\n"
    "end prototypes\n";

const char* kEchoAnswer = "<m:EchoResponse><r xsi:type=\"xsd:string\">hello, bench</r>"
                          "</m:EchoResponse></soap:Body></soap:Envelope>";

rt::MethodId MethodNamed(const rt::ClassDef& cls, std::u16string_view name, std::size_t params) {
    for (std::size_t i = 0; i < cls.methods.size(); ++i) {
        const rt::FunctionDef& f = cls.Function(cls.methods[i]);
        if (f.name == name && f.params.size() == params)
            return static_cast<rt::MethodId>(i);
    }
    std::cerr << "no method of that name\n";
    std::exit(2);
}

// A proxy object bound by soapconnection.createinstance, and calls of its echo function.
class ExtensionCaller {
public:
    ExtensionCaller(const std::string& module, const std::string& endpoint, bool cache) {
        const std::filesystem::path srx = ScratchDir() / "n_benchproxy.srx";
        std::string source = kProxySource;
        source.replace(source.find("@ENDPOINT@"), 10, endpoint);
        std::ofstream(srx, std::ios::binary) << source;
        rt::LoadExtension(runtime_, module);
        rt::LoadExportSources(runtime_, {srx.string()});
        const rt::ClassDef& connClass = *runtime_.FindClass(u"soapconnection");
        connection_ = runtime_.NewObject(connClass, false);
        {
            rt::Frame f(runtime_);
            f.AddValue(rt::TypeSpec::Scalar(rt::ValueType::String),
                       rt::Value::Of(rt::ValueType::String,
                                     cache ? u"connectioncache=true" : u"connectioncache=false"),
                       true);
            f.SetResultType(rt::TypeSpec::Scalar(rt::ValueType::Long));
            runtime_.Invoke(connection_, MethodNamed(connClass, u"setoptions", 1), f);
        }
        createInstance_ = MethodNamed(connClass, u"createinstance", 2);
        proxy_ = NewProxy();
        echo_ = MethodNamed(*proxy_->cls, u"echo", 2);
    }

    // What a script that makes a proxy for one call does: createinstance, the call, destroy.
    void CallOnNewProxy() {
        const rt::ObjectRef kept = std::exchange(proxy_, NewProxy());
        Call();
        proxy_->Destroy();
        proxy_ = kept;
    }

    void Call() {
        rt::Frame f(runtime_);
        f.AddValue(rt::TypeSpec::Scalar(rt::ValueType::String),
                   rt::Value::Of(rt::ValueType::String, std::u16string(u"hello, bench")), true);
        f.AddValue(rt::TypeSpec::Scalar(rt::ValueType::String),
                   rt::Value::Of(rt::ValueType::String, std::u16string(u"42")), true);
        f.SetResultType(rt::TypeSpec::Scalar(rt::ValueType::String));
        runtime_.Invoke(proxy_, echo_, f);
        if (const rt::ObjectRef e = runtime_.TakePendingException()) {
            std::cerr << "the proxy call failed:";
            for (std::size_t i = 0; i < e->cls->fields.size(); ++i) {
                if (e->cls->fields[i].name == u"text" && !e->fields[i].null) {
                    for (char16_t c : std::get<std::u16string>(e->fields[i].data))
                        std::cerr << char(c);
                }
            }
            std::cerr << "\n";
            std::exit(2);
        }
        if (f.Result().null) {
            std::cerr << "the proxy call gave no result\n";
            std::exit(2);
        }
    }

private:
    rt::ObjectRef NewProxy() {
        rt::Value proxy = rt::Value::Null(rt::ValueType::Object);
        rt::Frame f(runtime_);
        f.AddReference(&proxy, rt::TypeSpec::Class(u"nonvisualobject"), nullptr);
        f.AddValue(rt::TypeSpec::Scalar(rt::ValueType::String),
                   rt::Value::Of(rt::ValueType::String, std::u16string(u"n_benchproxy")), true);
        f.SetResultType(rt::TypeSpec::Scalar(rt::ValueType::Long));
        runtime_.Invoke(connection_, createInstance_, f);
        if (f.Result().null || std::get<std::int32_t>(f.Result().data) != 0 || proxy.null) {
            std::cerr << "createinstance failed\n";
            std::exit(2);
        }
        return std::get<rt::ObjectRef>(proxy.data);
    }

    rt::Runtime runtime_;
    rt::ObjectRef connection_, proxy_;
    rt::MethodId createInstance_ = 0, echo_ = 0;
};

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// The same request bytes posted with libcurl alone, as little as an HTTP client must do.
class BarePost {
public:
    BarePost(std::string url, std::string action, std::string body)
        : url_(std::move(url)), action_("SOAPAction: " + action), body_(std::move(body)) {
        headers_ = curl_slist_append(headers_, "Content-Type: text/xml; charset=utf-8");
        headers_ = curl_slist_append(headers_, "Expect:");
        headers_ = curl_slist_append(headers_, action_.c_str());
    }
    ~BarePost() {
        if (curl_)
            curl_easy_cleanup(curl_);
        curl_slist_free_all(headers_);
    }

    void Post(bool reuse) {
        if (!reuse && curl_) {
            curl_easy_cleanup(curl_);
            curl_ = nullptr;
        }
        if (!curl_)
            curl_ = curl_easy_init();
        std::string answer;
        curl_easy_setopt(curl_, CURLOPT_URL, url_.c_str());
        curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl_, CURLOPT_POST, 1L);
        curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body_.data());
        curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body_.size()));
        curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_);
        curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &Collect);
        curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &answer);
        if (curl_easy_perform(curl_) != CURLE_OK || answer.empty()) {
            std::cerr << "bare POST failed\n";
            std::exit(2);
        }
    }

private:
    std::string url_, action_, body_;
    curl_slist* headers_ = nullptr;
    CURL* curl_ = nullptr;
};

// Keeps the calling thread, and every thread it starts meanwhile, on one core. A loopback call
// hands over between client and server threads; on two cores whether they meet on one core or
// wake each other across cores swings a call between about 20 and 100 us from round to round,
// which would swamp the difference to measure. On one core every variant pays the same hand-over.
class PinnedToOneCore {
public:
    PinnedToOneCore() {
        if (sched_getaffinity(0, sizeof saved_, &saved_) != 0)
            return;
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu)
            if (CPU_ISSET(cpu, &saved_)) {
                CPU_SET(cpu, &one);
                break;
            }
        pinned_ = sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~PinnedToOneCore() {
        if (pinned_)
            sched_setaffinity(0, sizeof saved_, &saved_);
    }
    PinnedToOneCore(const PinnedToOneCore&) = delete;
    PinnedToOneCore& operator=(const PinnedToOneCore&) = delete;

private:
    cpu_set_t saved_{};
    bool pinned_ = false;
};

// Allocations of this thread per call of `call`.
double NewsPerCall(const std::function<void()>& call, int calls) {
    const long long before = t_news;
    for (int i = 0; i < calls; ++i)
        call();
    return double(t_news - before) / calls;
}

// Under callgrind (--callgrind): each variant's calls in a dump of their own, named after it,
// so that instruction counts per call can be read without the noise of a shared machine.
void CallgrindDumps(const std::vector<std::pair<const char*, std::function<void()>>>& variants,
                    int calls) {
    for (const auto& [name, call] : variants) {
        call(); // warm
        CALLGRIND_ZERO_STATS;
        for (int i = 0; i < calls; ++i)
            call();
        CALLGRIND_DUMP_STATS_AT(name);
        (void)name;
    }
}

void MeasureSmallCall(const std::string& module, bool quick, bool callgrind) {
    const PinnedToOneCore pinned; // before the server, so that its threads share the core
    kf::soaptest::LoopbackServer server;
    server.SetDefault({200, kEnvelopeHead + std::string(kEchoAnswer)});
    // Many short rounds: on a loaded machine the fastest of them is the undisturbed cost.
    const int calls = quick ? 20 : 40;
    const int rounds = quick ? 10 : 30;
    for (const bool cache : {true, false}) {
        ExtensionCaller ext(module, server.Url(), cache);
        const int before = server.Connections();
        for (int i = 0; i < 10; ++i)
            ext.Call();
        const int extConnections = server.Connections() - before;
        const auto recorded = server.Requests();
        const kf::soaptest::RecordedRequest& sent = recorded.back();
        BarePost bare(server.Url(), sent.Header("soapaction").value_or("\"\""), sent.body);
        // The same request through the SOAP library alone, to tell its share from the
        // extension's.
        es::SOAPMethod method("Echo", "urn:bench", "urn:bench#Echo");
        for (const char* name : {"s", "t"}) {
            es::SOAPParameter& p = method.AddParameter("");
            p.SetName(name, "urn:bench");
            p.AddAttribute(es::SOAPQName("type", es::kXsiNs)).Set("string", es::kXsdNs);
            p.SetValue(name[0] == 's' ? "hello, bench" : "42");
        }
        std::unique_ptr<es::SOAPProxy> library;
        // As the extension uses it: one proxy, keeping its connection or closing it after each
        // call.
        auto libraryCall = [&] {
            if (!library) {
                library.reset(es::InitSOAPProxy(server.Url().c_str(), 0, 2));
                library->SetKeepConnection(cache);
            }
            es::XMLComposer::SetAddWhiteSpace(true);
            if (library->Execute(method).GetMethod().GetArray().empty()) {
                std::cerr << "the library call gave no result\n";
                std::exit(2);
            }
        };
#ifdef KF_BENCH_GSOAP
        kf::bench::GsoapClient gsoap(server.Url(), cache);
        const std::function<void()> gsoapCall = [&] {
            if (!gsoap.Echo()) {
                std::cerr << "the gSOAP call failed\n";
                std::exit(2);
            }
        };
#else
        const std::function<void()> gsoapCall;
#endif
        if (callgrind) {
            // The connection kept, then a connection per call ("-conn").
            const char* suffix = cache ? "" : "-conn";
            const std::string names[] = {
                std::string("bare") + suffix, std::string("library") + suffix,
                std::string("extension") + suffix, std::string("gsoap") + suffix};
            std::vector<std::pair<const char*, std::function<void()>>> variants = {
                {names[0].c_str(), [&] { bare.Post(cache); }},
                {names[1].c_str(), libraryCall},
                {names[2].c_str(), [&] { ext.Call(); }}};
            if (gsoapCall)
                variants.emplace_back(names[3].c_str(), gsoapCall);
            if (!cache)
                variants.emplace_back("new-proxy-conn", [&] { ext.CallOnNewProxy(); });
            CallgrindDumps(variants, 100);
            continue;
        }
        const double bareNews = NewsPerCall([&] { bare.Post(cache); }, 10);
        const double libraryNews = NewsPerCall(libraryCall, 10);
        const double extNews = NewsPerCall([&] { ext.Call(); }, 10);
        const double gsoapNews = gsoapCall ? NewsPerCall(gsoapCall, 10) : 0;
        const double newProxyNews = cache ? 0 : NewsPerCall([&] { ext.CallOnNewProxy(); }, 10);
        double extBest = 1e300, bareBest = 1e300, libraryBest = 1e300, gsoapBest = 1e300;
        double newProxyBest = 1e300;
        const int perRound = cache ? calls : calls / 4;
        // Each variant's batch of calls, the best of the rounds. The server's threads share the
        // core and finish a batch's closed connections during the next one, so each round runs
        // the batches in another order: no variant always pays for the same other.
        std::vector<std::pair<double*, std::function<void()>>> batches = {
            {&extBest, [&] { ext.Call(); }},
            {&bareBest, [&] { bare.Post(cache); }},
            {&libraryBest, libraryCall}};
        if (gsoapCall)
            batches.emplace_back(&gsoapBest, gsoapCall);
        if (!cache)
            batches.emplace_back(&newProxyBest, [&] { ext.CallOnNewProxy(); });
        std::mt19937 order(1); // the same orders in every run
        for (int r = 0; r < rounds; ++r) {
            std::shuffle(batches.begin(), batches.end(), order);
            for (auto& [best, call] : batches) {
                *best = std::min(*best, Seconds([&] {
                    for (int c = 0; c < perRound; ++c)
                        call();
                }));
            }
        }
        library.reset();
        const double extCall = extBest / perRound, bareCall = bareBest / perRound;
        const double libraryCallTime = libraryBest / perRound, gsoapCallTime = gsoapBest / perRound;
        const std::string how = cache ? "connection kept" : "connection per call";
        std::printf("small call (%s, %zu request bytes):\n", how.c_str(), sent.body.size());
        Figure("bare libcurl POST, per call", bareCall * 1e6, "us");
        Figure("through the SOAP library alone, per call", libraryCallTime * 1e6, "us");
        Figure("through soapclientext, per call", extCall * 1e6, "us");
        if (gsoapCall) {
            Figure("through the gSOAP client, per call", gsoapCallTime * 1e6, "us");
            Figure("gSOAP client / bare POST", gsoapCallTime / bareCall, "x");
        }
        if (!cache) {
            Figure("soapclientext, a proxy per call (create, call, destroy)",
                   newProxyBest / perRound * 1e6, "us");
            Figure("  the same / bare POST", newProxyBest / perRound / bareCall, "x");
            if (gsoapCall)
                Figure("  the same / gSOAP client", newProxyBest / perRound / gsoapCallTime, "x");
            Figure("  its heap allocations per call", newProxyNews, "");
        }
        Figure("connections opened by 10 extension calls", extConnections, "");
        Figure("heap allocations per call: bare POST", bareNews, "");
        Figure("heap allocations per call: SOAP library alone", libraryNews, "");
        Figure("heap allocations per call: soapclientext", extNews, "");
        if (gsoapCall)
            Figure("heap allocations per call: gSOAP client", gsoapNews, "");
        if (cache) {
            Target("extension / bare POST", extCall / bareCall, "x", true, 1.5);
            Target("SOAP library alone / bare POST", libraryCallTime / bareCall, "x", true, 1.2);
            Target("extension's heap allocations / bare POST's", extNews / bareNews, "x", true,
                   1.5);
        } else {
            Target("extension / bare POST", extCall / bareCall, "x", true, 1.1);
            Figure("SOAP library alone / bare POST", libraryCallTime / bareCall, "x");
            Figure("extension's heap allocations / bare POST's", extNews / bareNews, "x");
        }
        if (gsoapCall) {
            Target("extension / gSOAP client", extCall / gsoapCallTime, "x", true,
                   cache ? 0.8 : 1.0);
            Figure("SOAP library alone / gSOAP client", libraryCallTime / gsoapCallTime, "x");
        } else {
            std::printf("  extension / gSOAP client: no gSOAP client built  MISSED\n");
            ++g_missed;
        }
        Figure("extension's cost beyond the bare POST / bare POST", (extCall - bareCall) / bareCall,
               "x");
    }
}

} // namespace

// Ten elements of 10,000 attributes each (the most one element may carry), or, of the same
// size, ten elements holding the same names and values as child elements (as many as fit).
std::string AttributesResponse(bool asAttributes) {
    std::string list, children;
    for (std::size_t i = 0; i < 10'000; ++i) {
        const std::string name = "a" + std::to_string(i), value = std::to_string(i * 7919 % 1000);
        list += " " + name + "=\"" + value + "\"";
        const std::string child = "<" + name + ">" + value + "</" + name + ">";
        if (children.size() + child.size() <= list.size() + 1)
            children += child;
    }
    children.resize(list.size() + 1, ' ');
    std::string xml = kEnvelopeHead;
    xml += "<m:GetResponse>";
    for (int e = 0; e < 10; ++e)
        xml += asAttributes ? "<r" + list + ">x</r>\n" : "<r>" + children + "</r>\n";
    xml += "</m:GetResponse></soap:Body></soap:Envelope>";
    return xml;
}

// Duplicate names and namespaces are checked in time proportional to a tag's attributes:
// an answer of 100,000 attributes parses at no less than half the speed of one of the same
// size with few (the same names and values as elements).
void MeasureAttributes() {
    const std::string many = AttributesResponse(true), few = AttributesResponse(false);
    Check(many.size(), few.size(), "answers of the same size");
    const auto parse = [](const std::string& xml) {
        std::optional<es::SOAPResponse> response;
        const double s = Seconds([&] { response = es::ParseResponse(xml); });
        Check(response->GetMethod().GetArray().size(), 10, "parsed elements");
        return s;
    };
    // Alternating rounds, the best of each: a change of the machine's load meets both alike.
    double manySeconds = 1e9, fewSeconds = 1e9;
    for (int round = 0; round < 15; ++round) {
        manySeconds = std::min(manySeconds, parse(many));
        fewSeconds = std::min(fewSeconds, parse(few));
    }
    std::printf("answers of %.2f MB, 100,000 attributes or none:\n", double(many.size()) / 1e6);
    Figure("parsing, the values as elements", double(few.size()) / 1e6 / fewSeconds, "MB/s");
    Figure("parsing, 100,000 attributes", double(many.size()) / 1e6 / manySeconds, "MB/s");
    kf::bench::Targets targets;
    targets.Report("parsing 100,000 attributes (target: twice the time without)", manySeconds * 1e3,
                   2 * fewSeconds * 1e3);
    g_missed += targets.Misses();
}

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: soap_bench <soapclientext module> [--quick] [--calls-only | "
                     "--arrays-only]\n";
        return 2;
    }
    const std::string module = argv[1];
    bool quick = false, calls = true, arrays = true, callgrind = false;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        quick = quick || a == "--quick";
        callgrind = callgrind || a == "--callgrind";
        calls = calls && a != "--arrays-only";
        arrays = arrays && a != "--calls-only";
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    es::EnsureXercesInitialized();

    if (calls)
        MeasureSmallCall(module, quick, callgrind);
    if (callgrind) {
        // Encoding (ours and gSOAP's serialising) and, for ints and structures, parsing (in
        // place and through the streaming path), decoding into the script array and gSOAP's
        // decoding, one dump each: per-item instruction counts show the cost of each step and
        // linearity without the noise of the machine's load.
        Marshalling marshalling;
        const std::pair<Kind, std::size_t> runs[] = {{Kind::Ints, 100'000},
                                                     {Kind::Ints, 1'000'000},
                                                     {Kind::Strings, 100'000},
                                                     {Kind::Structs, 100'000}};
        for (const auto& [k, n] : runs) {
            if (quick && n > 100'000)
                continue;
            const std::string xml = ArrayResponse(k, n);
            const std::string suffix = std::string("-") + KindName(k) + "-" + std::to_string(n);
            {
                const rt::Value array = marshalling.ScriptArray(k, n);
                std::string body;
                CallgrindDumps(
                    {{("encode" + suffix).c_str(), [&] { body = marshalling.Encode(k, array); }}},
                    1);
            }
#ifdef KF_BENCH_GSOAP
            {
                kf::bench::GsoapEncoder gsoap(GsoapKind(k), n);
                CallgrindDumps({{("gsoap-encode" + suffix).c_str(), [&] { gsoap.Encode(); }}}, 1);
            }
#endif
            if (k == Kind::Strings)
                continue;
            CallgrindDumps({{("parse-streaming" + suffix).c_str(),
                             [&] { (void)es::ParseStreamingResponse(xml); }},
                            {("parse" + suffix).c_str(), [&] { (void)es::ParseResponse(xml); }},
                            {("decode" + suffix).c_str(),
                             [&] {
                                 const es::SOAPResponse r = es::ParseResponse(xml);
                                 Check(Marshalling::Items(marshalling.Decode(k, r)), n, "decode");
                             }}},
                           1);
#ifdef KF_BENCH_GSOAP
            kf::bench::GsoapDecoder gsoap;
            CallgrindDumps({{("gsoap" + suffix).c_str(),
                             [&] {
                                 Check(k == Kind::Ints ? gsoap.Ints(xml) : gsoap.Items(xml), n,
                                       "gSOAP decode");
                                 gsoap.Free();
                             }}},
                           1);
#endif
        }
        return 0;
    }

    if (arrays)
        MeasureAttributes();
    const std::size_t small = quick ? 10'000 : 100'000, large = quick ? 100'000 : 1'000'000;
    Marshalling marshalling;
    for (Kind k : {Kind::Ints, Kind::Strings, Kind::Structs}) {
        if (!arrays)
            break;
        const ArrayFigures a = MeasureArrays(marshalling, k, small, 5);
        const ArrayFigures b = MeasureArrays(marshalling, k, large, 3);
        const std::string sa = std::to_string(small), sb = std::to_string(large);
        auto perItem = [](double seconds, std::size_t items) {
            return seconds / double(items) * 1e9;
        };
        std::printf("arrays of %s (%zu and %zu items):\n", KindName(k), small, large);
        const double encA = perItem(a.encodeSeconds, small), encB = perItem(b.encodeSeconds, large);
        const double decA = perItem(a.decodeSeconds, small), decB = perItem(b.decodeSeconds, large);
        Figure("encode per item, script array to envelope, " + sa, encA, "ns");
        Figure("encode per item, script array to envelope, " + sb, encB, "ns");
        Target("encode linearity (per item, large / small)", encB / encA, "x", true, 1.5);
        if (b.gsoapEncodeSeconds > 0) {
            Figure("gSOAP client's encode per item, " + sb, perItem(b.gsoapEncodeSeconds, large),
                   "ns");
            Target("encode from script array / gSOAP's serialisation, " + sb,
                   b.encodeSeconds / b.gsoapEncodeSeconds, "x", true, 1.0);
        }
        Figure("decode per item, envelope to script array, " + sa, decA, "ns");
        Figure("decode per item, envelope to script array, " + sb, decB, "ns");
        Target("decode linearity (per item, large / small)", decB / decA, "x", true, 1.5);
        Figure("response size, " + sb, double(b.responseBytes) / 1e6, "MB");
        Target("response parsing (library), " + sb, double(b.responseBytes) / 1e6 / b.parseSeconds,
               "MB/s", false, 50);
        Figure("decode to script array, " + sb, double(b.responseBytes) / 1e6 / b.decodeSeconds,
               "MB/s");
        Target("parsing peak heap / response size", double(b.parsePeak) / double(b.responseBytes),
               "x", true, 5);
        Figure("decode peak heap, script array included / response",
               double(b.decodePeak) / double(b.responseBytes), "x");
        if (b.gsoapDecodeSeconds > 0) {
            Figure("gSOAP client's decode per item, " + sb, perItem(b.gsoapDecodeSeconds, large),
                   "ns");
            Target("decode to script array / gSOAP's decode, " + sb,
                   b.decodeSeconds / b.gsoapDecodeSeconds, "x", true, 1.0);
        }
    }
    std::printf(g_missed ? "%d target(s) missed\n" : "all targets met\n", g_missed);
    return g_missed ? 1 : 0;
}
