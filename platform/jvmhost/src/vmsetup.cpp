// What the VM is started with and where the JVM library is looked for, over the host's
// path conventions.
#include "kf/jvmhost/vmsetup.h"

#include <sstream>

namespace kf::jvmhost {
namespace {

// Either slash at the end of folder is accepted, so no separator is doubled. Join("/opt/jdk/",
// "lib/x") gives "/opt/jdk/lib/x", Join("/opt/jdk", "lib/x") inserts the host separator, and an
// empty folder yields rest alone.
std::string Join(const std::string& folder, const std::string& rest) {
    const char sep = DirectorySeparator();
    if (folder.empty())
        return rest;
    if (folder.back() == '/' || folder.back() == '\\')
        return folder + rest;
    return folder + sep + rest;
}

} // namespace

std::vector<std::string> JvmLibraryCandidates(const std::string& javaHome) {
    // An empty home yields no candidates, so an empty JAVA_HOME adds nothing instead of paths
    // relative to the current folder.
    if (javaHome.empty())
        return {};
    std::vector<std::string> candidates;
    for (const char* library : JvmLibraryPaths())
        candidates.push_back(Join(javaHome, library));
    return candidates;
}

std::vector<std::string> JvmLibraryCandidates(const std::optional<std::string>& javaHome,
                                              const std::vector<std::string>& otherHomes) {
    std::vector<std::string> candidates;
    if (javaHome)
        candidates = JvmLibraryCandidates(*javaHome);
    // Homes are appended in the given order and duplicates are kept, so a home listed twice is
    // tried twice.
    for (const auto& home : otherHomes)
        for (auto& c : JvmLibraryCandidates(home))
            candidates.push_back(std::move(c));
    return candidates;
}

std::optional<JvmFunctions> LoadFirstJvm(const std::vector<std::string>& candidates,
                                         LibraryLoader& loader) {
    // A candidate that is absent or fails to open is skipped with nothing to close. One that opens
    // but lacks either entry point is closed. Candidates after the first match are never opened.
    for (const auto& c : candidates) {
        if (!loader.Present(c))
            continue;
        void* library = loader.Open(c);
        if (library == nullptr)
            continue;
        JvmFunctions f{loader.Find(library, "JNI_CreateJavaVM"),
                       loader.Find(library, "JNI_GetCreatedJavaVMs")};
        if (f.createJavaVM != nullptr && f.getCreatedJavaVMs != nullptr)
            return f;
        loader.Close(library);
    }
    return std::nullopt;
}

std::vector<std::string> VmOptions(const std::string& companionJar,
                                   const std::optional<std::string>& classPathVariable,
                                   const std::optional<std::string>& extraOptions) {
    std::string classPath = companionJar;
    // An empty CLASSPATH is treated like an unset one, so no dangling separator is added.
    if (classPathVariable && !classPathVariable->empty()) {
        classPath += PathListSeparator();
        classPath += *classPathVariable;
    }
    std::vector<std::string> options{"-Djava.class.path=" + classPath, "-Xrs"};
    if (extraOptions) {
        // Extraction with >> splits at every run of white space, tabs included, and a blank string
        // adds no option.
        std::istringstream in(*extraOptions);
        for (std::string word; in >> word;)
            options.push_back(word);
    }
    return options;
}

} // namespace kf::jvmhost
