// A UTF-8 character type for JDK children, whatever the caller's locale.

#include "childlocale.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

namespace kf::ejb {
namespace {

// Always present with glibc 2.35 and later; where it is not, the JVM keeps the "C" locale,
// as it would have anyway.
constexpr std::string_view kUtf8CharacterType = "C.UTF-8";

std::optional<std::string> ValueOf(const std::vector<std::string>& environment,
                                   std::string_view name) {
    for (const std::string& entry : environment) {
        if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=') {
            std::string value = entry.substr(name.size() + 1);
            if (!value.empty())
                return value; // an empty value counts as unset
        }
    }
    return std::nullopt;
}

bool NamesUtf8(std::string locale) {
    std::transform(locale.begin(), locale.end(), locale.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return locale.find("utf-8") != std::string::npos || locale.find("utf8") != std::string::npos;
}

bool IsLocaleVariable(const std::string& entry) {
    return entry.starts_with("LC_") || entry.starts_with("LANG=");
}

} // namespace

std::vector<std::string> Utf8ChildEnvironment(const std::vector<std::string>& environment) {
    const std::optional<std::string> all = ValueOf(environment, "LC_ALL");
    std::optional<std::string> characterType = all;
    if (!characterType)
        characterType = ValueOf(environment, "LC_CTYPE");
    if (!characterType)
        characterType = ValueOf(environment, "LANG");
    if (characterType && NamesUtf8(*characterType))
        return environment;

    std::vector<std::string> child;
    for (const std::string& entry : environment) {
        // LC_ALL would override the character type; when set, it decided every category,
        // so it becomes the default (LANG) that the other categories fall back to.
        if (entry.starts_with("LC_CTYPE=") || (all && IsLocaleVariable(entry)) ||
            entry.starts_with("LC_ALL="))
            continue;
        child.push_back(entry);
    }
    if (all)
        child.push_back("LANG=" + *all);
    child.push_back("LC_CTYPE=" + std::string(kUtf8CharacterType));
    return child;
}

} // namespace kf::ejb
