// Private temporary folders for the files a child process writes.

#include "kf/ejb/privatefolder.h"

#include <random>
#include <string>
#include <system_error>

namespace kf::ejb {

std::optional<PrivateFolder> PrivateFolder::Create() {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec)
        return std::nullopt;
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const auto path =
            base / ("kf-javap-" + std::to_string(random()) + std::to_string(random()));
        // create_directory is false for a folder that exists already: only a new one is ours.
        if (std::filesystem::create_directory(path, ec) && !ec) {
            std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::replace, ec);
            return PrivateFolder(path);
        }
    }
    return std::nullopt;
}

PrivateFolder::PrivateFolder(PrivateFolder&& other) noexcept : path_(std::move(other.path_)) {
    other.path_.clear();
}

PrivateFolder::~PrivateFolder() {
    if (path_.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace kf::ejb
