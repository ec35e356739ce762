// Helpers of the wsdlproxy tests: documents in memory, fresh output folders, runs.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kf/wsdl/run.h"

namespace kf::wsdl::test {

// Documents are served from the files map by exact path string. A missing key sets why and returns
// no content.
class MemorySource final : public FileSource {
public:
    std::map<std::string, std::string> files;
    std::optional<std::string> Read(const std::string& path, std::string& why) override {
        auto it = files.find(path);
        if (it == files.end()) {
            why = "does not exist";
            return std::nullopt;
        }
        return it->second;
    }
};

// Each name gets one folder under the system temp directory, emptied first so files left from an
// earlier run cannot pass as this run's output.
inline std::filesystem::path FreshFolder(const std::string& name) {
    const auto folder = std::filesystem::temp_directory_path() / ("wsdlproxy_" + name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// Only the folder's own entries are read, without recursing. Each becomes a file name mapped to
// its bytes.
inline std::map<std::string, std::string> FolderContents(const std::filesystem::path& folder) {
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        out[e.path().filename().string()] = bytes.str();
    }
    return out;
}

// KF_WSDL_TEST_DATA is a macro expected to hold the data folder as a string literal.
inline std::string DataPath(const std::string& relative) {
    return std::string(KF_WSDL_TEST_DATA) + "/" + relative;
}

} // namespace kf::wsdl::test
