// The UTF-16 command line, so that names outside the ANSI code page survive.

#include <windows.h>

#include <shellapi.h>

#include "../arguments.h"
#include "kf/support/utf16.h"

namespace wsdlproxy {

std::vector<std::string> Arguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!wide)
        return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i)
        out.push_back(kf::support::Utf16ToUtf8(
            std::u16string_view(reinterpret_cast<const char16_t*>(wide[i]),
                                std::char_traits<wchar_t>::length(wide[i]))));
    ::LocalFree(wide);
    return out;
}

} // namespace wsdlproxy
