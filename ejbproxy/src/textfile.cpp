// Text-mode output: every LF is written as CR LF, other bytes pass unchanged.

#include "kf/ejb/textfile.h"

#include <cerrno>
#include <fstream>
#include <system_error>

namespace kf::ejb {

std::string ToTextModeBytes(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n')
            bytes += '\r';
        bytes += c;
    }
    return bytes;
}

bool WriteTextModeFile(const std::filesystem::path& path, std::string_view text,
                       std::string* reason) {
    // The stream opens and writes through the C library, which leaves the reason in errno.
    auto fail = [&] {
        if (reason != nullptr) {
            *reason = errno != 0 ? std::generic_category().message(errno)
                                 : std::string("the file could not be written");
        }
        return false;
    };
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return fail();
    const std::string bytes = ToTextModeBytes(text);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (out.fail())
        return fail();
    return true;
}

} // namespace kf::ejb
