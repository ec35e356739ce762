#include "gsoapclient.h"

#include <algorithm>
#include <cstring>

#include "bench.nsmap"
#include "soapH.h"

namespace kf::bench {
namespace {

// The answer text handed to gSOAP's reader from memory.
struct Memory {
    const char* next;
    std::size_t left;
};

size_t ReadMemory(struct soap* soap, char* buffer, size_t length) {
    auto* m = static_cast<Memory*>(soap->user);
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
    soap->user = &memory;
    soap->frecv = &ReadMemory;
    if (soap_begin_recv(soap) || soap_envelope_begin_in(soap) || soap_recv_header(soap) ||
        soap_body_begin_in(soap))
        return 0;
    if (!get(soap, &out, "m:GetResponse", nullptr))
        return 0;
    if (soap_body_end_in(soap) || soap_envelope_end_in(soap) || soap_end_recv(soap))
        return 0;
    return static_cast<std::size_t>(out.values.__size);
}

} // namespace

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
    soap_default_m__GetIntsResponse(soap_, &out);
    return Decode(soap_, xml, out, &soap_get_m__GetIntsResponse);
}

std::size_t GsoapDecoder::Items(std::string_view xml) {
    m__GetItemsResponse out;
    soap_default_m__GetItemsResponse(soap_, &out);
    return Decode(soap_, xml, out, &soap_get_m__GetItemsResponse);
}

void GsoapDecoder::Free() {
    soap_destroy(soap_);
    soap_end(soap_);
}

} // namespace kf::bench
