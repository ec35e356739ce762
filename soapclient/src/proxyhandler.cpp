/*
 * SoapProxyHandler serves remote calls for one proxy object. CallRemote first connects, keeping or
 * reopening the easysoap proxy held in soap_. It then takes the cached Call for the alias and
 * builds the request either on the direct simple path or as a SOAPMethod tree, and executes it.
 * The response is decoded inside a DecodingCall scope so deadline checks reach this connection.
 * Afterwards the connection is released, and any failure becomes a script exception. soap_
 * persists across calls together with the endpoint and style it was opened with, and calls_ caches
 * each alias's shape and prebuilt simple method.
 */
#include "kf/soap/proxyhandler.h"

#include <utility>

#include "kf/easysoap/soapdebugger.h"
#include "kf/easysoap/soapexception.h"
#include "kf/easysoap/xmlcomposer.h"
#include "kf/soap/aliascall.h"
#include "kf/soap/calldeadline.h"
#include "kf/soap/entry.h"
#include "kf/soap/faults.h"
#include "kf/soap/runtimeaccess.h"
#include "kf/soap/text.h"

namespace kf::soap {

SoapProxyHandler::SoapProxyHandler(std::u16string className, std::u16string portName,
                                   const ConnectionSettings& settings)
    : className_(std::move(className)), portName_(std::move(portName)), settings_(settings) {}

// The handler owns soap_ and frees it with the library's own delete function.
SoapProxyHandler::~SoapProxyHandler() {
    if (soap_)
        easysoap::DeleteSOAPProxy(soap_);
}

rt::ModuleHandle SoapProxyHandler::LibraryHandle() {
    return LibraryModuleHandle();
}

// The match is exact and case-sensitive. "document" gives 1 and "rpc" gives 2; any other text, or
// a missing field (nullopt compares unequal), gives 0.
int BindingStyleNumber(std::optional<std::u16string_view> text) {
    if (text == u"document")
        return 1;
    if (text == u"rpc")
        return 2;
    return 0;
}

void SoapProxyHandler::Connect(rt::RuntimeContext* context, rt::ObjectHandle proxy) {
    // A kept connection goes on with what it was opened for.
    if (soap_ && settings_.connectionCache)
        return;
    // A port name given to createinstance takes precedence over the proxy's endpoint variable.
    const bool fromPortName = !portName_.empty();
    std::u16string_view endpoint = portName_;
    if (!fromPortName) {
        const auto variable = StringFieldView(context, proxy, u"endpoint");
        if (!variable || variable->empty()) {
            throw easysoap::SOAPException("The proxy has no endpoint: set its endpoint variable or "
                                          "give a port name to createinstance");
        }
        endpoint = *variable;
    }
    const int style = BindingStyleNumber(StringFieldView(context, proxy, u"BindingStyle"));
    // A connection per call: the proxy stays while the script leaves its variables alone.
    if (soap_ && style == openedStyle_ && endpoint == openedEndpoint_)
        return;
    // soap_ is cleared before a new proxy is made, so a failure below leaves the handler
    // unconnected rather than holding the deleted one.
    if (soap_)
        easysoap::DeleteSOAPProxy(std::exchange(soap_, nullptr));
    // The stored endpoint carries no credentials; it is what the next call compares against.
    openedEndpoint_ = endpoint;
    openedStyle_ = style;
    const std::u16string withCredentials =
        EndpointWithCredentials(openedEndpoint_, fromPortName, settings_.user, settings_.password);
    const std::u16string proxyUrl = ProxyServerUrl(settings_.proxy);
    const std::string endpointUtf8 = ToUtf8(withCredentials);
    // A configured proxy server selects the Ex initialiser; otherwise the endpoint is reached
    // directly.
    soap_ = proxyUrl.empty()
                ? easysoap::InitSOAPProxy(endpointUtf8.c_str(), settings_.timeout, style)
                : easysoap::InitSOAPProxyEx(endpointUtf8.c_str(), ToUtf8(proxyUrl).c_str(),
                                            settings_.timeout, style);
    if (!soap_)
        throw easysoap::SOAPMemoryException();
    soap_->SetMaxResponseSize(settings_.maxResponseSize);
    soap_->SetKeepConnection(settings_.connectionCache);
}

// The lookup checks the last-used index first, then scans calls_ in order. A new alias gets its
// shape from ShapeOfAlias and a simple method named from it. The returned reference points into
// calls_, which a later push_back may move, so it must not be held past the next CallOf.
SoapProxyHandler::Call& SoapProxyHandler::CallOf(std::u16string_view alias) {
    // Calls mostly repeat the last function.
    if (lastCall_ < calls_.size() && calls_[lastCall_].alias == alias)
        return calls_[lastCall_];
    for (std::size_t i = 0; i < calls_.size(); ++i) {
        if (calls_[i].alias == alias) {
            lastCall_ = i;
            return calls_[i];
        }
    }
    Call call;
    call.shape = ShapeOfAlias(alias);
    call.alias = alias;
    const CallShape& shape = *call.shape;
    // As the SOAPMethod of the tree path names them.
    call.simple.name.Set(shape.method, shape.ns);
    call.simple.soapElementName.Set(shape.elementName, shape.elementNs);
    if (shape.hasAction)
        call.simple.action = shape.action;
    calls_.push_back(std::move(call));
    lastCall_ = calls_.size() - 1;
    return calls_.back();
}

// With caching on, soap_ stays open for the next call; without it, only the memory the call left
// behind is freed here.
void SoapProxyHandler::ReleaseConnection() {
    if (settings_.connectionCache) {
        easysoap::SOAPDebugger::Write(1, "Connection Cached\n");
        return;
    }
    // The call's connection closed with its answer; what the call left goes now.
    if (soap_)
        soap_->ReleaseCallMemory();
    easysoap::SOAPDebugger::Write(1, "Connection Disconnected\n");
}

std::int32_t SoapProxyHandler::CallRemote(rt::RuntimeContext* context, rt::ObjectHandle proxy,
                                          const char16_t* alias, rt::CallFrame* frame) {
    // insideExecute is true only while Execute runs. RaiseSoapException uses it to tell failures
    // in the exchange from failures in building the request or reading the response.
    bool insideExecute = false;
    CallFailure failure;
    bool failed = false;
    try {
        easysoap::XMLComposer::SetAddWhiteSpace(true);
        Connect(context, proxy);
        Call& call = CallOf(alias ? alias : u"");
        const CallShape& shape = *call.shape;
        const easysoap::SOAPResponse* response = nullptr;
        // Most calls send simple values only: their envelope is written straight into the
        // connection's request buffer. Structures and arrays are built as a tree first.
        if (BuildSimpleRequest(context, proxy, frame, shape.signature, call.simple)) {
            insideExecute = true;
            response = &soap_->Execute(call.simple);
        } else {
            easysoap::SOAPMethod method(shape.method.c_str(), shape.ns.c_str(),
                                        shape.hasAction ? shape.action.c_str() : nullptr, false);
            method.SetSoapElementName(shape.elementName, shape.elementNs);
            BuildRequest(context, proxy, frame, shape.signature, method);
            insideExecute = true;
            response = &soap_->Execute(method);
        }
        insideExecute = false;
        // For the span of ReadResponse, soap_ becomes this thread's current call for
        // CheckCallDeadline, and the previous one comes back when the scope ends, including on a
        // throw.
        const DecodingCall decoding(soap_);
        ReadResponse(context, proxy, frame, shape.signature, *response);
    } catch (...) {
        // The exception is classified inside the handler, while it is still the current one.
        failure = ClassifyCurrentException();
        failed = true;
    }
    // Nothing may leave CallRemote: the runtime expects its result, never an exception.
    try {
        // The connection is released before any exception is raised, on success and failure alike.
        ReleaseConnection();
    } catch (...) {
    }
    if (failed) {
        try {
            RaiseSoapException(context, failure, insideExecute);
        } catch (...) {
        }
    }
    return 0;
}

} // namespace kf::soap
