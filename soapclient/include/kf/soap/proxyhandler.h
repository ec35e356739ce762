// The call handler that createinstance attaches to a web-service proxy object.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kf/easysoap/soapproxy.h"
#include "kf/rt/runtimeext.h"
#include "kf/soap/aliascall.h"
#include "kf/soap/callshape.h"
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
    // A function's shape, shared by every proxy that declares its alias text, and the request
    // of a call of simple values, overwritten by each such call of this proxy.
    struct Call {
        std::u16string alias;
        std::shared_ptr<const CallShape> shape;
        easysoap::SimpleMethod simple;
    };
    // Found on a function's first call and kept for the handler's life: a handler serves one
    // proxy object of one class with the options of its createinstance, and an alias text
    // never changes, so nothing can make a kept shape stale.
    Call& CallOf(std::u16string_view alias);

    // Opens the connection, or with a connection per call checks that the endpoint and the
    // binding style the proxy's variables name now are those of the open one.
    void Connect(rt::RuntimeContext* context, rt::ObjectHandle proxy);
    void ReleaseConnection();

    std::u16string className_;
    std::u16string portName_;
    ConnectionSettings settings_;
    easysoap::SOAPProxy* soap_ = nullptr;
    // What soap_ was opened for: the endpoint text before credentials, and the style.
    std::u16string openedEndpoint_;
    int openedStyle_ = 0;
    std::vector<Call> calls_;
    std::size_t lastCall_ = 0;
};

// The binding style number of a "BindingStyle" text: 1 document, 2 rpc, 0 anything else.
int BindingStyleNumber(std::optional<std::u16string_view> text);

} // namespace kf::soap
