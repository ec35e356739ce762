#pragma once
// The files of a generator run as one comparable text: a line per file with its name, its
// size and a 64-bit FNV-1a hash of its bytes, in name order. The Linux lane checks its
// class-file runs against the manifests in data/classfile-runs, and the win64 lane checks
// the same runs of beanproxy.exe under Wine against them, so both platforms write the same
// bytes without either lane needing the other's build.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace kf::ejb::test {

inline std::string FileManifestLine(const std::string& name, const std::string& bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes)
        hash = (hash ^ c) * 0x100000001b3ull;
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return name + ' ' + std::to_string(bytes.size()) + ' ' + digits + '\n';
}

inline std::string RunManifest(const std::filesystem::path& folder) {
    std::map<std::string, std::string> lines;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(e.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        const std::string name = e.path().filename().string();
        lines[name] = FileManifestLine(name, bytes);
    }
    std::string text;
    for (const auto& [name, line] : lines)
        text += line;
    return text;
}

inline std::string ReadManifest(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace kf::ejb::test
