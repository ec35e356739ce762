#include "kf/model/filesystem.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "kf/support/files.h"
#include "kf/support/utf16.h"

namespace kf::model {

namespace {

namespace fs = std::filesystem;

// A name the file system cannot express gives an error text instead of a path.
bool ToPath(std::u16string_view text, fs::path& path, std::u16string& error) {
    if (text.empty()) {
        error = u"The file name is empty.";
        return false;
    }
    try {
        path = fs::path(std::u16string(text));
        return true;
    } catch (const std::exception&) {
        error = std::u16string(text) + u": the file name cannot be used.";
        return false;
    }
}

std::u16string ErrorText(std::u16string_view path, const std::error_code& code) {
    std::u16string text(path);
    text += u": ";
    text += support::Utf8ToUtf16(code.message()).value_or(u"error");
    return text;
}

class RealFiles final : public FileSystem {
public:
    bool Exists(std::u16string_view path) override { return support::IsExistingFile(path); }

    // The standard library reports the read-only attribute on Windows as permissions
    // without any write bit, so one test serves both platforms.
    bool IsReadOnly(std::u16string_view path) override {
        fs::path p;
        std::u16string error;
        if (!ToPath(path, p, error))
            return false;
        std::error_code code;
        const fs::file_status status = fs::status(p, code);
        if (code || !fs::is_regular_file(status))
            return false;
        constexpr auto writable =
            fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
        return (status.permissions() & writable) == fs::perms::none;
    }

    std::u16string Delete(std::u16string_view path) override {
        fs::path p;
        std::u16string error;
        if (!ToPath(path, p, error))
            return error;
        std::error_code code;
        if (!fs::remove(p, code) && !code)
            code = std::make_error_code(std::errc::no_such_file_or_directory);
        return code ? ErrorText(path, code) : std::u16string();
    }

    std::u16string Move(std::u16string_view from, std::u16string_view to) override {
        fs::path a, b;
        std::u16string error;
        if (!ToPath(from, a, error) || !ToPath(to, b, error))
            return error;
        std::error_code code;
        fs::rename(a, b, code);
        return code ? ErrorText(from, code) : std::u16string();
    }

    std::u16string Copy(std::u16string_view from, std::u16string_view to) override {
        fs::path a, b;
        std::u16string error;
        if (!ToPath(from, a, error) || !ToPath(to, b, error))
            return error;
        std::error_code code;
        fs::copy_file(a, b, fs::copy_options::overwrite_existing, code);
        return code ? ErrorText(to, code) : std::u16string();
    }

    std::u16string Create(std::u16string_view path, std::string_view bytes) override {
        fs::path p;
        std::u16string error;
        if (!ToPath(path, p, error))
            return error;
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        if (!out)
            return std::u16string(path) + u": the file cannot be created.";
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out)
            return std::u16string(path) + u": the file cannot be written.";
        return {};
    }
};

} // namespace

FileSystem& RealFileSystem() {
    static RealFiles files;
    return files;
}

std::u16string FileSystem::CurrentDirectory() {
    std::error_code error;
    const fs::path here = fs::current_path(error);
    return error ? std::u16string() : here.u16string();
}

} // namespace kf::model
