// The call whose answer the current thread decodes, so that decoding a large answer ends with
// the call's time-out as sending and parsing do: the decoders look at the clock every so many
// items, without each of them carrying the connection.
#pragma once

#include <cstdint>

namespace kf::easysoap {
class SOAPProxy;
}

namespace kf::soap {

// For its life, the call decoded on this thread.
class DecodingCall {
public:
    explicit DecodingCall(const easysoap::SOAPProxy* proxy);
    ~DecodingCall();
    DecodingCall(const DecodingCall&) = delete;
    DecodingCall& operator=(const DecodingCall&) = delete;

private:
    const easysoap::SOAPProxy* previous_;
};

// Raises the call's time-out (SOAPSocketException) once it has passed; looks at the clock
// only for every kDeadlineEvery-th item.
inline constexpr std::int64_t kDeadlineEvery = 4096;
void CheckCallDeadline(std::int64_t item);

} // namespace kf::soap
