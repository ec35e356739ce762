#pragma once
// A fresh folder of this process's own in the system's temporary directory, removed with
// everything in it when the object goes away.

#include <filesystem>
#include <optional>

namespace kf::ejb {

class PrivateFolder {
public:
    // nullopt when no fresh folder can be made.
    static std::optional<PrivateFolder> Create();

    PrivateFolder(PrivateFolder&& other) noexcept;
    PrivateFolder& operator=(PrivateFolder&&) = delete;
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    ~PrivateFolder();

    const std::filesystem::path& path() const { return path_; }

private:
    explicit PrivateFolder(std::filesystem::path path) : path_(std::move(path)) {}
    std::filesystem::path path_;
};

} // namespace kf::ejb
