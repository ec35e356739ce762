/*
 * Splits text at each LF into views that point into the caller's text, so the text must outlive
 * them, and drops one CR that ends a line.
 */
#include "kf/support/lines.h"

namespace kf::support {

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        auto line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        out.push_back(line);
        // After a final LF, pos equals the size, so no empty last line is added.
        pos = end + 1;
    }
    return out;
}

} // namespace kf::support
