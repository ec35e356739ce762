// How the host finds the Java runtime and what it starts the VM with; the portable part.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kf::jvmhost {

// The JVM library candidates for a JDK or JRE folder, most likely first.
std::vector<std::string> JvmLibraryCandidates(const std::string& javaHome);

// The candidates of JAVA_HOME (when set) first, then those of the other Java homes the system
// knows of, in their order.
std::vector<std::string> JvmLibraryCandidates(const std::optional<std::string>& javaHome,
                                              const std::vector<std::string>& otherHomes);

// What loading a shared library takes from the operating system.
class LibraryLoader {
public:
    virtual ~LibraryLoader() = default;
    // False for a candidate not worth opening (a file that is not there).
    virtual bool Present(const std::string& file) = 0;
    virtual void* Open(const std::string& file) = 0; // nullptr when it does not load
    virtual void* Find(void* library, const char* name) = 0;
    virtual void Close(void* library) = 0;
};

// The JVM's two entry points, JNI_CreateJavaVM and JNI_GetCreatedJavaVMs.
struct JvmFunctions {
    void* createJavaVM = nullptr;
    void* getCreatedJavaVMs = nullptr;
};

// The first candidate that loads and has both entry points; it stays loaded. A library
// without them is closed again.
std::optional<JvmFunctions> LoadFirstJvm(const std::vector<std::string>& candidates,
                                         LibraryLoader& loader);

// The VM options: the companion jar (and CLASSPATH, when set) as class path, signals left
// to the host process, then the extra options of KF_JVM_OPTIONS split at white space.
std::vector<std::string> VmOptions(const std::string& companionJar,
                                   const std::optional<std::string>& classPathVariable,
                                   const std::optional<std::string>& extraOptions);

// The host's path conventions, defined once by each platform edge (windows/, posix/).
// Separates the entries of a class path.
char PathListSeparator();
// Separates the folders of a path.
char DirectorySeparator();
// Where a JDK or JRE keeps the JVM library, relative to its folder, most likely first.
std::span<const char* const> JvmLibraryPaths();

inline constexpr const char* kCompanionJarName = "uddi-java.jar";

} // namespace kf::jvmhost
