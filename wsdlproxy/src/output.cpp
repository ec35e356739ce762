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
    // One listing per folder rather than a question per file: under Wine each question to the
    // file system costs about a millisecond.
    std::map<std::string, std::set<std::string>> existing;
    for (const PendingFile& f : files) {
        auto [it, added] = existing.try_emplace(PathToUtf8(f.path.parent_path()));
        if (added)
            for (const auto& name : ops.List(f.path.parent_path()))
                it->second.insert(NameKey(name));
    }
    auto replaces = [&](const std::filesystem::path& file) {
        return existing.at(PathToUtf8(file.parent_path())).count(NameKey(file.filename())) != 0;
    };

    // A file whose name is free is created in place, never over one that turned up since; one
    // that replaces a file is written under a temporary name first, so that the old one can
    // come back. (Under Wine a rename costs as much again as writing a small file.)
    std::vector<std::filesystem::path> created, temporaries;
    std::vector<std::size_t> replacing;
    auto removeWritten = [&] {
        for (const auto& c : created)
            ops.Remove(c);
        for (const auto& t : temporaries)
            ops.Remove(t);
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        const PendingFile& f = files[i];
        bool ok;
        if (replaces(f.path)) {
            temporaries.push_back(WithSuffix(f.path, ".wsdlproxy-new"));
            replacing.push_back(i);
            ok = ops.Write(temporaries.back(), f.bytes);
        } else {
            ok = ops.WriteNew(f.path, f.bytes);
            if (ok)
                created.push_back(f.path);
        }
        if (!ok) {
            removeWritten();
            throw WsdlError(PathToUtf8(f.path), 0, "cannot be written");
        }
    }

    struct Step {
        std::filesystem::path target;
        bool replaced = false;
        bool placed = false;
    };
    std::vector<Step> steps;
    for (std::size_t k = 0; k < replacing.size(); ++k) {
        Step step{files[replacing[k]].path};
        bool ok = step.replaced =
            ops.Rename(step.target, WithSuffix(step.target, ".wsdlproxy-old"));
        if (ok)
            ok = step.placed = ops.Rename(temporaries[k], step.target);
        steps.push_back(step);
        if (!ok) {
            // Back to what was there: the new files out, the old ones in again.
            for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
                if (it->placed)
                    ops.Remove(it->target);
                if (it->replaced)
                    ops.Rename(WithSuffix(it->target, ".wsdlproxy-old"), it->target);
            }
            removeWritten();
            throw WsdlError(PathToUtf8(step.target), 0, "cannot be put in place");
        }
    }
    for (const Step& s : steps)
        ops.Remove(WithSuffix(s.target, ".wsdlproxy-old"));
}

} // namespace kf::wsdl
