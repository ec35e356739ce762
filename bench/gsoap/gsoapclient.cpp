/*
 * Drives gSOAP's generated serialisers without a connection for encoding and decoding, and makes
 * one real call for Echo. GsoapEncoder builds its values once in its constructor, and each Encode
 * serialises them through Send into out_ via the Append callback. GsoapDecoder feeds text to
 * Decode through the ReadMemory callback. Both hand their buffer to the context through
 * soap->user, which must match the callback installed beside it.
 */
#include "gsoapclient.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bench.nsmap"
#include "soapH.h"

namespace kf::bench {
namespace {

// The answer text handed to gSOAP's reader from memory.
struct Memory {
    const char* next;
    // next advances and left shrinks as ReadMemory consumes the text; once left is 0, the reader
    // returns 0, which marks the end of input.
    std::size_t left;
};

size_t ReadMemory(struct soap* soap, char* buffer, size_t length) {
    auto* m = static_cast<Memory*>(soap->user);
    // Copies at most length bytes, e.g. 10 bytes left and a 4096-byte buffer give 10, and the next
    // call gives 0.
    const std::size_t n = std::min(length, m->left);
    std::memcpy(buffer, m->next, n);
    m->next += n;
    m->left -= n;
    return n;
}

// The envelope around the answer element, which is read with the answer's own tag.
template <class T, class Get>
std::size_t Decode(struct soap* soap, std::string_view xml, T& out, Get get) {
    Memory memory{xml.data(), xml.size()};
    // memory lives in this frame, so soap->user is valid only while this call runs.
    soap->user = &memory;
    soap->frecv = &ReadMemory;
    if (soap_begin_recv(soap) || soap_envelope_begin_in(soap) || soap_recv_header(soap) ||
        soap_body_begin_in(soap))
        return 0;
    // Both answer types are read under the tag m:GetResponse; a null result means the element did
    // not parse, reported as 0 items.
    if (!get(soap, &out, "m:GetResponse", nullptr))
        return 0;
    if (soap_body_end_in(soap) || soap_envelope_end_in(soap) || soap_end_recv(soap))
        return 0;
    // A count of 0 means either a failure or an empty array.
    return static_cast<std::size_t>(out.values.__size);
}

int Append(struct soap* soap, const char* data, size_t length) {
    static_cast<std::string*>(soap->user)->append(data, length);
    return SOAP_OK;
}

// The request as soapcpp2's client sends it (its soap_send_ function), without the
// connection: serialised, then written out through Append.
template <class T, class Serialize, class Put>
bool Send(struct soap* soap, std::string& out, const T& request, Serialize serialize, Put put,
          const char* tag) {
    out.clear();
    soap->user = &out;
    soap->fsend = &Append;
    soap_begin(soap);
    soap->encodingStyle = ""; // SOAP encoding
    soap_serializeheader(soap);
    serialize(soap, &request);
    // The chain stops at the first nonzero gSOAP error, giving false with out possibly
    // part-written.
    return !(soap_begin_send(soap) || soap_envelope_begin_out(soap) || soap_putheader(soap) ||
             soap_body_begin_out(soap) || put(soap, &request, tag, "") || soap_body_end_out(soap) ||
             soap_envelope_end_out(soap) || soap_end_send(soap));
}

} // namespace

struct GsoapEncoder::Values {
    std::vector<int> ints;
    std::vector<std::string> strings;
    std::vector<m__Item> items;
};

GsoapEncoder::GsoapEncoder(Kind kind, std::size_t n)
    : kind_(kind), soap_(soap_new()), values_(std::make_unique<Values>()) {
    soap_set_namespaces(soap_, namespaces);
    for (std::size_t i = 0; i < n; ++i) {
        switch (kind) {
        case Kind::Ints:
            // Spread-out values, e.g. i = 3 gives 23757.
            values_->ints.push_back(static_cast<int>(i * 7919 % 2000000000));
            break;
        case Kind::Strings:
            // The ampersand makes every string need XML escaping on output.
            values_->strings.push_back("name-" + std::to_string(i) + " & co");
            break;
        case Kind::Items: {
            m__Item item;
            item.id = static_cast<int>(i);
            item.name = "item " + std::to_string(i);
            item.price = double(i % 1000) + 0.25;
            values_->items.push_back(std::move(item));
            break;
        }
        }
    }
}

GsoapEncoder::~GsoapEncoder() {
    soap_destroy(soap_);
    soap_end(soap_);
    soap_free(soap_);
}

const std::string& GsoapEncoder::Encode() {
    bool ok = false;
    switch (kind_) {
    case Kind::Ints: {
        m__PutInts request;
        // The request points into values_ without copying, so values_ must outlive the send.
        request.values.__ptr = values_->ints.data();
        request.values.__size = static_cast<int>(values_->ints.size());
        ok = Send(soap_, out_, request, &soap_serialize_m__PutInts, &soap_put_m__PutInts,
                  "m:PutInts");
        break;
    }
    case Kind::Strings: {
        m__PutStrings request;
        request.values.__ptr = values_->strings.data();
        request.values.__size = static_cast<int>(values_->strings.size());
        ok = Send(soap_, out_, request, &soap_serialize_m__PutStrings, &soap_put_m__PutStrings,
                  "m:PutStrings");
        break;
    }
    case Kind::Items: {
        m__PutItems request;
        request.values.__ptr = values_->items.data();
        request.values.__size = static_cast<int>(values_->items.size());
        ok = Send(soap_, out_, request, &soap_serialize_m__PutItems, &soap_put_m__PutItems,
                  "m:PutItems");
        break;
    }
    }
    // Releases what gSOAP allocated during this send; out_ is a std::string held outside the
    // context and is kept.
    soap_destroy(soap_);
    soap_end(soap_);
    // A failed send yields an empty string rather than a partial envelope.
    if (!ok)
        out_.clear();
    return out_;
}

GsoapClient::GsoapClient(std::string url, bool keep)
    : url_(std::move(url)),
      soap_(keep ? soap_new2(SOAP_IO_KEEPALIVE, SOAP_IO_KEEPALIVE) : soap_new()) {
    soap_set_namespaces(soap_, namespaces);
}

GsoapClient::~GsoapClient() {
    soap_destroy(soap_);
    soap_end(soap_);
    soap_free(soap_);
}

bool GsoapClient::Echo() {
    std::string r;
    const bool ok = soap_call_m__Echo(soap_, url_.c_str(), "urn:bench#Echo", "hello, bench", "42",
                                      r) == SOAP_OK &&
                    !r.empty();
    // Freed after every call so that the context's memory does not grow over repeated calls.
    soap_destroy(soap_);
    soap_end(soap_);
    return ok;
}

GsoapDecoder::GsoapDecoder() : soap_(soap_new()) {
    soap_set_namespaces(soap_, namespaces);
    // gSOAP refuses arrays of more than 100,000 items unless told otherwise.
    soap_->maxoccurs = 100'000'000;
}

GsoapDecoder::~GsoapDecoder() {
    Free();
    soap_free(soap_);
}

std::size_t GsoapDecoder::Ints(std::string_view xml) {
    m__GetIntsResponse out;
    // Defaulting first leaves the array size at 0 when the parse fails before the array is read.
    soap_default_m__GetIntsResponse(soap_, &out);
    return Decode(soap_, xml, out, &soap_get_m__GetIntsResponse);
}

std::size_t GsoapDecoder::Items(std::string_view xml) {
    m__GetItemsResponse out;
    soap_default_m__GetItemsResponse(soap_, &out);
    return Decode(soap_, xml, out, &soap_get_m__GetItemsResponse);
}

void GsoapDecoder::Free() {
    // Releases what the last Ints or Items decoded; call it between decodes so that allocations do
    // not pile up.
    soap_destroy(soap_);
    soap_end(soap_);
}

} // namespace kf::bench
