// The class path and JDK tool directory of a run.

#include "kf/ejb/settings.h"

#include <algorithm>
#include <cctype>

#include "kf/registry/registry.h"

namespace kf::ejb {

using kf::registry::Hive;

namespace {
// Caps how many system class path indices are read, so a Count of 99999999 stops after 65536
// reads.
constexpr int kMaxSysClassPathEntries = 65536;
}

// Skips leading whitespace, takes at most one sign, then reads digits up to the first non-digit
// and ignores the rest. Text with no digits gives 0, so " -12abc" gives -12 and "abc" gives 0.
// Out-of-range values saturate: "99999999999" gives 2147483647 and "-99999999999" gives
// -2147483648.
int TextToInteger(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Holding the magnitude at 2147483648 keeps value * 10 far inside long long. It also lets
        // "-2147483648" come out as the exact int minimum, while the positive case is cut back to
        // 2147483647 once the sign is applied.
        if (value > 2147483648LL)
            value = 2147483648LL; // saturate instead of overflowing
    }
    if (negative)
        value = -value;
    if (value > 2147483647LL)
        value = 2147483647LL;
    return static_cast<int>(value);
}

// The class path is built only when a list is given. It is the list, then the variable (whenever
// present), then each registry entry present, each followed by the list separator. The result
// always ends in a separator, for example "/lib:/env/cp:/sys/a.jar:/sys/b.jar:".
GeneratorSettings GatherSettings(const std::optional<std::string>& classPathList,
                                 const std::optional<std::string>& classPathVariable,
                                 const kf::registry::RegistryReader& registry,
                                 PathConventions paths) {
    GeneratorSettings settings;
    if (classPathVariable && !classPathVariable->empty())
        settings.defaultClassPath = *classPathVariable;
    if (classPathList) {
        std::string path = *classPathList + paths.listSeparator;
        if (classPathVariable)
            path += *classPathVariable + paths.listSeparator;
        if (auto count = registry.ReadString(Hive::LocalMachine, kSysClassPathKey, "Count",
                                             kRegistryBufferSize)) {
            // A corrupt count must not keep the run reading for hours.
            const int n = std::min(TextToInteger(*count), kMaxSysClassPathEntries);
            for (int i = 0; i < n; ++i) {
                auto entry = registry.ReadString(Hive::LocalMachine, kSysClassPathKey,
                                                 std::to_string(i), kRegistryBufferSize);
                // A missing index ends nothing: later ones may still be there.
                if (entry)
                    path += *entry + paths.listSeparator;
            }
        }
        settings.classPath = std::move(path);
    }

    if (auto jdk =
            registry.ReadString(Hive::LocalMachine, kJavaKey, "JDKLocation", kRegistryBufferSize)) {
        // The tool directory always ends in a separator: "/opt/jdk" and "/opt/jdk/" both give
        // "/opt/jdk/bin/", and an empty value gives "/bin/".
        const std::string sep(1, paths.directorySeparator);
        const bool endsInSeparator = !jdk->empty() && jdk->back() == paths.directorySeparator;
        settings.jdkToolDirectory = *jdk + (endsInSeparator ? "bin" + sep : sep + "bin" + sep);
    }
    if (auto reader =
            registry.ReadString(Hive::LocalMachine, kJavaKey, "ClassReader", kRegistryBufferSize))
        settings.classReader = *reader;
    return settings;
}

// Without a class path the result is empty. Otherwise it is the quoted path plus a trailing space,
// for example -classpath "/lib:" , so it can sit directly before the next argument.
std::string ClassPathOptionText(const GeneratorSettings& settings) {
    if (!settings.classPath)
        return {};
    return "-classpath \"" + *settings.classPath + "\" ";
}

} // namespace kf::ejb
