// The call handler that createinstance attaches to a web-service proxy object.
#pragma once

#include <string>
#include <vector>

#include "kf/easysoap/soapproxy.h"
#include "kf/rt/runtimeext.h"
#include "kf/soap/aliascall.h"
#include "kf/soap/connection.h"

namespace kf::soap {

class SoapProxyHandler : public rt::RemoteCallHandler {
public:
    SoapProxyHandler(std::u16string className, std::u16string portName,
                     const ConnectionSettings& settings);
    ~SoapProxyHandler() override;
    SoapProxyHandler(const SoapProxyHandler&) = delete;
    SoapProxyHandler& operator=(const SoapProxyHandler&) = delete;

    std::int32_t CallRemote(rt::RuntimeContext* context, rt::ObjectHandle proxy,
                            const char16_t* alias, rt::CallFrame* frame) override;
    rt::ModuleHandle LibraryHandle() override;
    void DestroyObject() override { delete this; }

    const std::u16string& ClassName() const { return className_; }
    const std::u16string& PortName() const { return portName_; }
    const ConnectionSettings& Settings() const { return settings_; }
    bool HasConnection() const { return soap_ != nullptr; }

private:
    // An alias text as the calls need it: split, in UTF-8, its parameter list read.
    struct CallShape {
        std::u16string alias;
        std::string method, ns, action, elementName, elementNs;
        bool hasAction = false;
        AliasSignature signature;
        // The request of a call of simple values, overwritten by each such call.
        easysoap::SimpleMethod simple;
    };
    // Read on a function's first call and kept for the handler's life: a handler serves one
    // proxy object of one class with the options of its createinstance, and an alias text
    // never changes, so nothing can make a kept shape stale.
    CallShape& ShapeOf(std::u16string_view alias);

    void OpenConnection(rt::RuntimeContext* context, rt::ObjectHandle proxy);
    void ReleaseConnection();

    std::u16string className_;
    std::u16string portName_;
    ConnectionSettings settings_;
    easysoap::SOAPProxy* soap_ = nullptr;
    std::vector<CallShape> shapes_;
    std::size_t lastShape_ = 0;
};

// The binding style number of a "BindingStyle" text: 1 document, 2 rpc, 0 anything else.
int BindingStyleNumber(const std::optional<std::u16string>& text);

} // namespace kf::soap
