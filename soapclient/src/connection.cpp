/*
 * Turns option text into connection settings, builds endpoint and proxy URLs, and implements the
 * script-facing connection object. InvokeMethod dispatches on the low 16 bits of the method id and
 * reports every outcome as a code in the frame's return value. Codes 3 and 4 run ParseOptions with
 * ApplyConnectionOption or ApplyProxyServerOption on each pair, writing into settings_. Codes 1
 * and 2 create a proxy object and attach a SoapProxyHandler built from settings_ as they stand
 * then, so options must be set before the instance is created.
 */
#include "kf/soap/connection.h"

#include "kf/easysoap/soapdebugger.h"
#include "kf/soap/proxyhandler.h"
#include "kf/soap/runtimeaccess.h"
#include "kf/soap/text.h"

namespace kf::soap {

using easysoap::SOAPDebugger;
using Kind = OptionPair::Kind;

namespace {

// The digits of a number value; nothing above `max`.
std::optional<std::uint64_t> NumberValue(std::u16string_view digits, std::uint64_t max) {
    // An empty digit text gives 0. The bound is checked after each digit, so the loop stops at the
    // first one that goes past it: "2147483648" against 0x7FFFFFFF fails on its last digit.
    std::uint64_t value = 0;
    for (char16_t c : digits) {
        value = value * 10 + static_cast<std::uint64_t>(c - u'0');
        if (value > max)
            return std::nullopt;
    }
    return value;
}

} // namespace

bool ApplyConnectionOption(ConnectionSettings& settings, const OptionPair& pair) {
    // The current log is closed before anything else. A name that then fails to open leaves
    // logging off, and an empty quoted value just turns it off.
    if (pair.key == u"soaplog") {
        if (pair.kind != Kind::Quoted)
            return false;
        SOAPDebugger::Close();
        if (pair.value.empty())
            return true; // no log
        // A log that cannot be opened (or named) is an option error: the script would
        // otherwise believe its calls are logged.
        const auto name = LogFileName(pair.value);
        if (!name || !SOAPDebugger::SetFile(name->c_str()))
            return false;
        SOAPDebugger::SetMessageLevel(1000);
        return true;
    }
    // Both keys need a quoted value; the conditional picks which member of settings receives it.
    if (pair.key == u"userid" || pair.key == u"password") {
        if (pair.kind != Kind::Quoted)
            return false;
        (pair.key == u"userid" ? settings.user : settings.password) = pair.value;
        return true;
    }
    if (pair.key == u"timeout") {
        if (pair.kind != Kind::Number)
            return false;
        // The bound keeps the cast to int below in range.
        const auto value = NumberValue(pair.value, 0x7FFFFFFF); // an int
        if (!value)
            return false;
        settings.timeout = static_cast<int>(*value);
        return true;
    }
    if (pair.key == u"maxresponsesize") {
        if (pair.kind != Kind::Number)
            return false;
        const auto value = NumberValue(pair.value, kMaxResponseSizeLimit);
        if (!value)
            return false;
        settings.maxResponseSize = *value;
        return true;
    }
    if (pair.key == u"connectioncache") {
        if (pair.kind != Kind::Word)
            return false;
        // The word is compared after lowercasing, so "TRUE" and "False" are accepted; any other
        // word fails the pair.
        const std::u16string word = Lower(pair.value);
        if (word == u"true") {
            settings.connectionCache = true;
        } else if (word == u"false") {
            settings.connectionCache = false;
        } else {
            return false;
        }
        return true;
    }
    // An unknown key is reported as a failed pair.
    return false;
}

bool ParseProxyAddress(std::u16string_view address, ProxyServer& proxy) {
    proxy.protocol = u"http";
    proxy.port = u"80";
    proxy.host.clear();
    proxy.path.clear();
    std::u16string_view rest = address;
    const std::size_t colon = address.find(u':');
    // A scheme counts only when "//" follows its colon; otherwise, as in "px:3128", the colon is
    // taken below as the port separator.
    if (colon != std::u16string_view::npos && address.substr(colon + 1, 2) == u"//") {
        const std::u16string_view scheme = address.substr(0, colon);
        if (scheme == u"http") {
            proxy.protocol = u"http";
            proxy.port = u"80";
        } else if (scheme == u"ftp") {
            proxy.protocol = u"ftp";
            proxy.port = u"21";
        } else if (scheme == u"https") {
            proxy.protocol = u"https";
            proxy.port = u"443";
        } else {
            proxy.protocol = u"http";
            proxy.port = u"80";
            return false;
        }
        rest = address.substr(colon + 3);
    }
    const std::size_t portColon = rest.find(u':');
    if (portColon != std::u16string_view::npos) {
        proxy.host = rest.substr(0, portColon);
        const std::u16string_view after = rest.substr(portColon + 1);
        const std::size_t slash = after.find(u'/');
        if (slash != std::u16string_view::npos) {
            proxy.port = after.substr(0, slash);
            // The slash itself belongs to neither port nor path; ProxyServerUrl puts it back.
            proxy.path = after.substr(slash + 1);
        } else {
            proxy.port = after;
        }
        return true;
    }
    const std::size_t slash = rest.find(u'/');
    if (slash != std::u16string_view::npos) {
        proxy.host = rest.substr(0, slash);
        proxy.path = rest.substr(slash + 1);
    } else {
        proxy.host = rest;
    }
    return true;
}

// Every key here needs a quoted value; any other kind or key fails the pair.
bool ApplyProxyServerOption(ProxyServer& proxy, const OptionPair& pair) {
    if (pair.kind != Kind::Quoted)
        return false;
    if (pair.key == u"address")
        return ParseProxyAddress(pair.value, proxy);
    if (pair.key == u"userid") {
        proxy.user = pair.value;
        return true;
    }
    if (pair.key == u"password") {
        proxy.password = pair.value;
        return true;
    }
    return false;
}

std::u16string EndpointWithCredentials(std::u16string endpoint, bool fromPortName,
                                       std::u16string_view user, std::u16string_view password) {
    // Without a user no credentials are added, even when a password is set.
    if (user.empty())
        return endpoint;
    std::u16string credentials(user);
    if (!password.empty())
        credentials += u":" + std::u16string(password);
    credentials += u"@";
    const std::size_t slashes = endpoint.find(u"//");
    // Without "//" there is no place for credentials; the endpoint goes out as written.
    if (slashes == std::u16string::npos)
        return endpoint;
    const std::size_t start = slashes + 2;
    const std::size_t at = endpoint.find(u'@');
    if (at == std::u16string::npos) {
        endpoint.insert(start, credentials);
    } else if (!fromPortName) {
        // This search starts after "//", so an '@' found only before it leads to a plain insert.
        const std::size_t atAfter = endpoint.find(u'@', start);
        if (atAfter == std::u16string::npos) {
            endpoint.insert(start, credentials);
        } else {
            endpoint.replace(start, atAfter + 1 - start, credentials);
        }
    }
    return endpoint;
}

std::u16string ProxyServerUrl(const ProxyServer& proxy) {
    if (IsBlank(proxy.host))
        return {};
    std::u16string url = IsBlank(proxy.protocol) ? u"http" : proxy.protocol;
    url += u"://";
    if (!IsBlank(proxy.user)) {
        url += proxy.user;
        if (!proxy.password.empty())
            url += u":" + proxy.password;
        url += u"@";
    }
    url += proxy.host + u":" + (IsBlank(proxy.port) ? u"80" : proxy.port);
    if (!IsBlank(proxy.path))
        url += u"/" + proxy.path;
    return url;
}

std::int32_t SoapConnectionObject::SetOptions(std::u16string_view text) {
    return ParseOptions(text,
                        [this](const OptionPair& p) { return ApplyConnectionOption(settings_, p); })
               ? kOk
               : kOptionError;
}

std::int32_t SoapConnectionObject::SetProxyServerOptions(std::u16string_view text) {
    return ParseOptions(
               text,
               [this](const OptionPair& p) { return ApplyProxyServerOption(settings_.proxy, p); })
               ? kOk
               : kOptionError;
}

// Argument 1 names the proxy class. It is lowercased and looked up both as a proxy group and as a
// class of that group under the same name. Argument 0 receives the new object, and an optional
// argument 2 gives the port name.
void SoapConnectionObject::CreateInstance(rt::RuntimeContext* context, rt::CallFrame* frame) {
    rt::ScriptValue* result = frame->GetReturnValue();
    auto finish = [&](std::int32_t code) {
        if (result)
            result->SetLong(code);
    };
    // kOk is written first, so only the failure paths below need to overwrite it.
    finish(kOk);
    const auto name = StringArgument(context, frame, 1);
    if (!name)
        return finish(kProxyClassNotFound);
    const std::u16string lower = Lower(*name);
    const rt::GroupHandle group = context->LookupGroup(lower.c_str(), rt::GroupKind::Proxy);
    const rt::ClassHandle cls =
        group == rt::kNoHandle ? rt::kNoHandle : context->LookupClass(group, lower.c_str());
    if (cls == rt::kNoHandle)
        return finish(kProxyClassNotFound);
    const rt::ObjectHandle proxy = context->CreateProxyObject(cls);
    if (proxy == rt::kNoHandle)
        return finish(kProxyObjectNotCreated);
    rt::ScriptValue* target = frame->GetArguments()->GetAt(0);
    if (target)
        target->SetObject(proxy);
    std::u16string port;
    // The port name is read only when exactly three arguments are passed. Otherwise it stays
    // empty, and Connect then falls back to the proxy's endpoint variable.
    if (frame->GetArguments()->GetCount() == 3)
        port = StringArgument(context, frame, 2).value_or(u"");
    // The runtime owns the handler from here on, and destroys one it cannot attach.
    context->AttachCallHandler(proxy, new SoapProxyHandler(lower, port, settings_));
}

// This always returns 0; the function's result reaches the script only through the frame's return
// value.
std::int32_t SoapConnectionObject::InvokeMethod(rt::RuntimeContext* context, rt::ObjectHandle,
                                                rt::MethodId method, rt::CallFrame* frame) {
    if (!frame)
        return 0;
    // The connection functions report through their return values only; nothing may leave
    // the extension call.
    try {
        // 1 and 2 both create an instance; 3 sets connection options and 4 sets proxy-server
        // options.
        switch (method & 0xFFFF) {
        case 0: // generateproxy: nothing to do
            break;
        case 1:
        case 2:
            CreateInstance(context, frame);
            break;
        case 3:
        case 4:
            // When argument 0 is not a string, the return value is left as it was.
            if (const auto text = StringArgument(context, frame, 0)) {
                const std::int32_t code =
                    (method & 0xFFFF) == 3 ? SetOptions(*text) : SetProxyServerOptions(*text);
                if (frame->GetReturnValue())
                    frame->GetReturnValue()->SetLong(code);
            }
            break;
        default:
            break;
        }
    } catch (...) {
    }
    return 0;
}

} // namespace kf::soap
