// Received arrays of structures, from the answer's text to script objects: any answer ends
// in an array of objects or a SOAP exception, never in a crash or a hang, whether its items
// are kept as a block of records or as elements. A first byte that is odd selects the literal
// form; the rest is the answer.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzzproxy.h"
#include "kf/easysoap/responseparser.h"
#include "kf/easysoap/soapexception.h"
#include "kf/kfruntime/runtime.h"
#include "kf/soap/marshal.h"

namespace {

constexpr const char* kProxy =
    "$KFExportHeader$n_fproxy.srx\r\n"
    "global type n_fproxy from nonvisualobject\r\n"
    "end type\r\n"
    "type variables\r\n"
    "string xsd = \"http://www.w3.org/2001/XMLSchema\"\r\n"
    "string m = \"urn:fuzz\"\r\n"
    "string __m__item = \"m:Item(xsd:int id, xsd:string name, xsd:double price, "
    "xsd:dateTime stamp, xsd:duration took)@m\"\r\n"
    "end variables\r\n";

constexpr const char* kItem = "$KFExportHeader$m__item.srs\r\n"
                              "global type m__item from structure\r\n"
                              "long id\r\n"
                              "string name\r\n"
                              "double price\r\n"
                              "datetime stamp\r\n"
                              "double took = 1.5\r\n"
                              "end type\r\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static kf::rt::Runtime runtime;
    static const kf::rt::ObjectHandle proxy =
        kf::soap::fuzz::MakeProxy(runtime, {kItem, kProxy}, u"n_fproxy");
    if (size == 0)
        return 0;
    const bool literal = (data[0] & 1) != 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        const kf::easysoap::SOAPResponse response = kf::easysoap::ParseResponse(text);
        const kf::easysoap::SOAPParameter* values = response.GetMethod().FindParameter("values");
        if (!values)
            return 0;
        kf::rt::Runtime::Scope scope(runtime);
        kf::soap::ValueSlot slot;
        slot.isArray = true;
        slot.isObject = true;
        slot.isNull = true;
        slot.type = kf::rt::ValueType::Object;
        kf::soap::MarshalContext context{const_cast<kf::easysoap::SOAPParameter&>(*values),
                                         &runtime,
                                         proxy,
                                         u"m:Item",
                                         slot,
                                         literal ? kf::soap::ElementForm::LiteralArray
                                                 : kf::soap::ElementForm::SoapEncodedArray};
        kf::soap::DecodeValue(context);
    } catch (const kf::easysoap::SOAPException&) {
    }
    return 0;
}
