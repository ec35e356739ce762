// The proxy object a marshalling fuzz target decodes against: the classes of the export
// sources given, in a runtime kept for the whole run, and an object of the proxy class named.
#pragma once

#include <initializer_list>

#include "kf/kfruntime/exportsource.h"
#include "kf/kfruntime/runtime.h"

namespace kf::soap::fuzz {

inline rt::ObjectHandle MakeProxy(rt::Runtime& runtime, std::initializer_list<const char*> sources,
                                  const char16_t* proxyClass) {
    for (const char* source : sources)
        runtime.AddClass(rt::ParseExportSource(source, "fuzz"));
    return runtime.CreateProxyObject(
        runtime.LookupClass(runtime.LookupGroup(proxyClass, rt::GroupKind::Proxy), proxyClass));
}

} // namespace kf::soap::fuzz
