#include "kf/wsdl/output.h"

#include <map>
#include <set>
#include <system_error>

#include "kf/wsdl/paths.h"
#include "kf/wsdl/problems.h"

namespace kf::wsdl {
namespace {

// File names as the file system compares them: without case on Windows.
std::string NameKey(const std::filesystem::path& name) {
    std::string key = PathToUtf8(name);
#ifdef _WIN32
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
#endif
    return key;
}

std::filesystem::path WithSuffix(const std::filesystem::path& file, const char* suffix) {
    std::filesystem::path out = file;
    out += suffix;
    return out;
}

} // namespace

void WriteAllOrNothing(const std::vector<PendingFile>& files, FileOperations& ops) {
    std::vector<std::filesystem::path> written; // temporary files
    auto fail = [&](const std::filesystem::path& file, const std::string& text) {
        for (const auto& t : written)
            ops.Remove(t);
        throw WsdlError(PathToUtf8(file), 0, text);
    };
    for (const PendingFile& f : files) {
        const auto temporary = WithSuffix(f.path, ".wsdlproxy-new");
        written.push_back(temporary);
        if (!ops.Write(temporary, f.bytes))
            fail(f.path, "cannot be written");
    }

    // One listing per folder rather than a question per file: under Wine each question to the
    // file system costs about a millisecond.
    std::map<std::string, std::set<std::string>> existing;
    for (const PendingFile& f : files) {
        auto [it, added] = existing.try_emplace(PathToUtf8(f.path.parent_path()));
        if (added)
            for (const auto& name : ops.List(f.path.parent_path()))
                it->second.insert(NameKey(name));
    }

    struct Step {
        std::filesystem::path target;
        bool replaced = false;
        bool placed = false;
    };
    std::vector<Step> steps;
    for (std::size_t i = 0; i < files.size(); ++i) {
        Step step{files[i].path};
        const auto old = WithSuffix(step.target, ".wsdlproxy-old");
        bool ok = true;
        if (existing.at(PathToUtf8(step.target.parent_path()))
                .count(NameKey(step.target.filename())) != 0) {
            ok = ops.Rename(step.target, old);
            step.replaced = ok;
        }
        if (ok)
            ok = step.placed = ops.Rename(written[i], step.target);
        steps.push_back(step);
        if (!ok) {
            // Back to what was there: the new files out, the old ones in again.
            for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
                if (it->placed)
                    ops.Remove(it->target);
                if (it->replaced)
                    ops.Rename(WithSuffix(it->target, ".wsdlproxy-old"), it->target);
            }
            fail(files[i].path, "cannot be put in place");
        }
    }
    for (const Step& s : steps)
        if (s.replaced)
            ops.Remove(WithSuffix(s.target, ".wsdlproxy-old"));
}

} // namespace kf::wsdl
