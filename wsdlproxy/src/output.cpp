#include "kf/wsdl/output.h"

#include <fstream>
#include <system_error>

#include "kf/wsdl/paths.h"
#include "kf/wsdl/problems.h"

namespace kf::wsdl {
namespace {

std::filesystem::path WithSuffix(const std::filesystem::path& file, const char* suffix) {
    std::filesystem::path out = file;
    out += suffix;
    return out;
}

} // namespace

bool FileOperations::Write(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    return bool(out);
}

bool FileOperations::Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code ec;
    std::filesystem::rename(from, to, ec);
    return !ec;
}

void FileOperations::Remove(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
}

bool FileOperations::Exists(const std::filesystem::path& file) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(file, ec));
}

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
        if (ops.Exists(step.target)) {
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
