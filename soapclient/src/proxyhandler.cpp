#include "kf/soap/proxyhandler.h"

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

SoapProxyHandler::~SoapProxyHandler() {
    if (soap_)
        easysoap::DeleteSOAPProxy(soap_);
}

rt::ModuleHandle SoapProxyHandler::LibraryHandle() {
    return LibraryModuleHandle();
}

int BindingStyleNumber(const std::optional<std::u16string>& text) {
    if (text == u"document")
        return 1;
    if (text == u"rpc")
        return 2;
    return 0;
}

void SoapProxyHandler::OpenConnection(rt::RuntimeContext* context, rt::ObjectHandle proxy) {
    std::u16string endpoint = portName_;
    const bool fromPortName = !endpoint.empty();
    if (!fromPortName) {
        const auto variable = StringField(context, proxy, u"endpoint");
        if (!variable || variable->empty()) {
            throw easysoap::SOAPException("The proxy has no endpoint: set its endpoint variable or "
                                          "give a port name to createinstance");
        }
        endpoint = *variable;
    }
    endpoint = EndpointWithCredentials(endpoint, fromPortName, settings_.user, settings_.password);
    const std::u16string proxyUrl = ProxyServerUrl(settings_.proxy);
    const int style = BindingStyleNumber(StringField(context, proxy, u"BindingStyle"));
    const std::string endpointUtf8 = ToUtf8(endpoint);
    soap_ = proxyUrl.empty()
                ? easysoap::InitSOAPProxy(endpointUtf8.c_str(), settings_.timeout, style)
                : easysoap::InitSOAPProxyEx(endpointUtf8.c_str(), ToUtf8(proxyUrl).c_str(),
                                            settings_.timeout, style);
    if (!soap_)
        throw easysoap::SOAPMemoryException();
    soap_->SetMaxResponseSize(settings_.maxResponseSize);
}

SoapProxyHandler::CallShape& SoapProxyHandler::ShapeOf(std::u16string_view alias) {
    // Calls mostly repeat the last function.
    if (lastShape_ < shapes_.size() && shapes_[lastShape_].alias == alias)
        return shapes_[lastShape_];
    for (std::size_t i = 0; i < shapes_.size(); ++i) {
        if (shapes_[i].alias == alias) {
            lastShape_ = i;
            return shapes_[i];
        }
    }
    const AliasParts parts = SplitAlias(alias);
    CallShape shape;
    shape.alias = alias;
    shape.method = ToUtf8(parts.method);
    shape.ns = ToUtf8(parts.ns);
    shape.hasAction = parts.action.has_value();
    if (parts.action)
        shape.action = ToUtf8(*parts.action);
    shape.elementName = ToUtf8(parts.elementName);
    shape.elementNs = ToUtf8(parts.elementNs);
    shape.signature = ReadSignature(parts.parameters);
    // As the SOAPMethod of the tree path names them.
    shape.simple.name.Set(shape.method, shape.ns);
    shape.simple.soapElementName.Set(shape.elementName, shape.elementNs);
    if (shape.hasAction)
        shape.simple.action = shape.action;
    shapes_.push_back(std::move(shape));
    lastShape_ = shapes_.size() - 1;
    return shapes_.back();
}

void SoapProxyHandler::ReleaseConnection() {
    if (settings_.connectionCache) {
        easysoap::SOAPDebugger::Write(1, "Connection Cached\n");
        return;
    }
    if (soap_)
        easysoap::DeleteSOAPProxy(soap_);
    soap_ = nullptr;
    easysoap::SOAPDebugger::Write(1, "Connection Disconnected\n");
}

std::int32_t SoapProxyHandler::CallRemote(rt::RuntimeContext* context, rt::ObjectHandle proxy,
                                          const char16_t* alias, rt::CallFrame* frame) {
    bool insideExecute = false;
    CallFailure failure;
    bool failed = false;
    try {
        easysoap::XMLComposer::SetAddWhiteSpace(true);
        if (!soap_)
            OpenConnection(context, proxy);
        CallShape& shape = ShapeOf(alias ? alias : u"");
        const easysoap::SOAPResponse* response = nullptr;
        // Most calls send simple values only: their envelope is written straight into the
        // connection's request buffer. Structures and arrays are built as a tree first.
        if (BuildSimpleRequest(context, proxy, frame, shape.signature, shape.simple)) {
            insideExecute = true;
            response = &soap_->Execute(shape.simple);
        } else {
            easysoap::SOAPMethod method(shape.method.c_str(), shape.ns.c_str(),
                                        shape.hasAction ? shape.action.c_str() : nullptr, false);
            method.SetSoapElementName(shape.elementName, shape.elementNs);
            BuildRequest(context, proxy, frame, shape.signature, method);
            insideExecute = true;
            response = &soap_->Execute(method);
        }
        insideExecute = false;
        const DecodingCall decoding(soap_);
        ReadResponse(context, proxy, frame, shape.signature, *response);
    } catch (...) {
        failure = ClassifyCurrentException();
        failed = true;
    }
    // Nothing may leave CallRemote: the runtime expects its result, never an exception.
    try {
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
