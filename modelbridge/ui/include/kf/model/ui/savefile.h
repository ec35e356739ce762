// The save-file chooser a file row's "..." button opens: a portable request, the chooser as an
// interface (the platform's dialog on Windows, a fake in tests), and the buffers the
// platform's dialog takes made from the request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kf::model::ui {

struct SaveFileRequest {
    std::uint64_t owner = 0;         // the window the chooser is modal to (0: none)
    std::u16string filter;           // "Name (*.x)|*.x||": pairs of description and pattern
    std::u16string defaultExtension; // with its dot, as the row holds it
    std::u16string initialName;      // the edit's text
};

class SaveFileChooser {
public:
    virtual ~SaveFileChooser() = default;
    // True with `chosen` set when the user chose a name; false when cancelled.
    virtual bool Choose(const SaveFileRequest& request, std::u16string& chosen) = 0;
};

// The size of the name buffer the chooser fills, terminator included.
inline constexpr std::size_t kFileNameBuffer = 260;

// The filter with every "|" turned into a string end, ending in two string ends however the
// row's filter ends.
std::u16string DialogFilter(std::u16string_view filter);
// The default extension without its leading dot.
std::u16string_view DialogDefaultExtension(std::u16string_view extension);
// The initial name cut to fit the buffer with its terminator.
std::u16string_view DialogInitialName(std::u16string_view name);

} // namespace kf::model::ui
