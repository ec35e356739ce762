// Away from Windows the tool's registry is a file in the registry export format: every write
// rewrites it whole, and the plug-in's registry reader opens it afresh each time it reads.
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "kf/automation/names.h"
#include "kf/draftora/tool.h"
#include "kf/kfhost/runplatform.h"
#include "kf/pluginhost/services.h"

namespace kf::kfhost {
namespace {

using pluginhost::Utf8;

std::string Quoted(const std::u16string& text) {
    std::string out = "\"";
    for (const char c : Utf8(text)) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

class FileToolRegistry final : public ToolRegistry {
public:
    explicit FileToolRegistry(std::filesystem::path file) : file_(std::move(file)) { Save(); }

    void WriteCustomTool(const std::u16string& kind, const std::u16string& name,
                         const std::u16string& value) override {
        std::string data;
        if (kind == u"dword") {
            char number[16];
            std::snprintf(number, sizeof number, "dword:%08x",
                          static_cast<unsigned>(std::stol(Utf8(value))));
            data = number;
        } else {
            data = Quoted(value);
        }
        // A value's name ignores letter case, as the registry's names do.
        std::erase_if(values_,
                      [&](const auto& v) { return automation::EqualsNoCase(v.first, name); });
        values_.emplace_back(name, data);
        Save();
    }
    void ClearCustomTools() override {
        values_.clear();
        Save();
    }

private:
    void Save() const {
        std::ofstream out(file_, std::ios::binary | std::ios::trunc);
        out << "REGEDIT4\n";
        if (!values_.empty()) {
            out << "\n[HKEY_CURRENT_USER\\" << Utf8(std::u16string(draftora::kRegistryHome))
                << "General\\CustomTools]\n";
            for (const auto& [name, data] : values_)
                out << Quoted(name) << "=" << data << "\n";
        }
        if (!out)
            throw std::runtime_error("cannot write the tool's registry file " + file_.string());
    }

    std::filesystem::path file_;
    std::vector<std::pair<std::u16string, std::string>> values_;
};

} // namespace

std::unique_ptr<ToolRegistry> MakeToolRegistry(const std::filesystem::path& file) {
    return std::make_unique<FileToolRegistry>(file);
}

} // namespace kf::kfhost
