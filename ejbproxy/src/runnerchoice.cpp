// The runner a run uses: class files read directly where the JDK's runtime image can be
// read, the classes this cannot describe going to javap; otherwise javap alone.

#include "kf/ejb/classfilerunner.h"
#include "kf/ejb/classreader.h"
#include "kf/ejb/hostenvironment.h"
#include "kf/ejb/javapservice.h"

namespace kf::ejb {

ClassReaderChoice ClassReaderChoiceOf(const std::optional<std::string>& variable,
                                      const std::string& registryValue) {
    // A non-empty environment variable overrides the registry value. Any value other than "javap"
    // or "classfile", including an empty one, means Automatic.
    const std::string& value = variable && !variable->empty() ? *variable : registryValue;
    if (value == "javap")
        return ClassReaderChoice::Javap;
    if (value == "classfile")
        return ClassReaderChoice::ClassFile;
    return ClassReaderChoice::Automatic;
}

ClassReaderChoice ClassReaderFor(const GeneratorSettings& settings) {
    return ClassReaderChoiceOf(EnvironmentVariable(kClassReaderVariable), settings.classReader);
}

namespace {

std::unique_ptr<JavapRunner> MakeJavapOnlyRunner(const GeneratorSettings& settings) {
    // Uses the javap service when it can be located, and otherwise runs javap as a process.
    if (auto location = LocateJavapService(settings))
        return std::make_unique<JavapServiceRunner>(settings, std::move(*location));
    return std::make_unique<ProcessJavapRunner>(settings);
}

} // namespace

std::unique_ptr<JavapRunner> MakeJavapRunner(const GeneratorSettings& settings) {
    const ClassReaderChoice choice = ClassReaderFor(settings);
    // For both ClassFile and Automatic the class-file runner is tried first. Only Automatic hands
    // it a fallback for the classes it cannot describe; ClassFile passes an empty function.
    if (choice != ClassReaderChoice::Javap) {
        std::function<std::unique_ptr<JavapRunner>()> fallback;
        if (choice == ClassReaderChoice::Automatic)
            fallback = [settings] { return MakeJavapOnlyRunner(settings); };
        if (auto runner = MakeClassFileRunner(settings, std::move(fallback)))
            return runner;
    }
    // Reached also when ClassFile was chosen but no class-file runner could be made.
    return MakeJavapOnlyRunner(settings);
}

} // namespace kf::ejb
