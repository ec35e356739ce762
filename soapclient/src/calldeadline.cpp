/*
 * DecodingCall puts a proxy in a thread-local slot for its scope and restores the previous one
 * afterwards, so CheckCallDeadline can check that proxy's deadline every kDeadlineEvery items.
 */
#include "kf/soap/calldeadline.h"

#include "kf/easysoap/soapproxy.h"

namespace kf::soap {
namespace {

thread_local const easysoap::SOAPProxy* t_call = nullptr;

} // namespace

DecodingCall::DecodingCall(const easysoap::SOAPProxy* proxy) : previous_(t_call) {
    t_call = proxy;
}

DecodingCall::~DecodingCall() {
    t_call = previous_;
}

void CheckCallDeadline(std::int64_t item) {
    if (item % kDeadlineEvery == 0 && t_call)
        t_call->CheckDeadline();
}

} // namespace kf::soap
