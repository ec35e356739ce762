// The three exports of soapclientext. Loading and unloading are the platform edge's
// (windows/dllmain.cpp, posix/loadhooks.cpp).
#include "kf/rt/exports.h"
#include "kf/soap/entry.h"

KFX_EXPORT std::uint32_t KFX_GetVersion() {
    return kf::rt::kExtensionVersion;
}

KFX_EXPORT const char16_t* KFX_GetDescription() {
    return kf::soap::ClassDescription();
}

KFX_EXPORT std::int32_t KFX_CreateNonVisualObject(kf::rt::RuntimeContext*, kf::rt::ObjectHandle,
                                                  const char16_t* className,
                                                  kf::rt::NativeObject** out) {
    kf::soap::CreateNativeObject(className, out);
    return 0;
}
