// Any bytes, read as a WSDL and the documents it may import, must generate or fail with a
// message; whatever is generated must load as export source.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <xercesc/util/PlatformUtils.hpp>

#include "kf/kfruntime/errors.h"
#include "kf/kfruntime/exportsource.h"
#include "kf/wsdl/run.h"

namespace {

// The input holds main.wsdl and then, after each NUL byte, the next of the documents it
// may import, so imports are read from memory.
class SplitSource final : public kf::wsdl::FileSource {
public:
    explicit SplitSource(std::string_view bytes) {
        static constexpr const char* kNames[] = {"main.wsdl", "a.xsd", "b.xsd", "c.wsdl", "d.xsd"};
        for (const char* name : kNames) {
            const auto end = bytes.find('\0');
            parts_.emplace_back(name, std::string(bytes.substr(0, end)));
            if (end == std::string_view::npos)
                break;
            bytes.remove_prefix(end + 1);
        }
    }
    std::optional<std::string> Read(const std::string& path, std::string& why) override {
        for (const auto& [name, bytes] : parts_)
            if (name == path)
                return bytes;
        why = "does not exist";
        return std::nullopt;
    }

private:
    std::vector<std::pair<std::string, std::string>> parts_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool initialised = [] {
        xercesc::XMLPlatformUtils::Initialize();
        return true;
    }();
    (void)initialised;
    SplitSource source(std::string_view(reinterpret_cast<const char*>(data), size));
    kf::wsdl::Problems problems;
    kf::wsdl::GenerateRequest request;
    request.file = "main.wsdl";
    try {
        for (const auto& [name, bytes] : kf::wsdl::Generate(request, source, problems))
            if (name.ends_with(".srx") || name.ends_with(".srs"))
                kf::rt::ParseExportSource(bytes, name); // throws only for a bad file: a finding
    } catch (const kf::wsdl::WsdlError&) {
    }
    return 0;
}
