// The class-file runner: find, parse, describe; whatever it cannot do goes to javap.

#include "kf/ejb/classfilerunner.h"

#include "kf/ejb/classfile.h"
#include "kf/ejb/classfiledescription.h"
#include "kf/ejb/classpathwildcards.h"
#include "kf/ejb/hostenvironment.h"

namespace kf::ejb {

ClassFileRunner::ClassFileRunner(std::unique_ptr<ClassSources> sources,
                                 std::function<std::unique_ptr<JavapRunner>()> fallback)
    : sources_(std::move(sources)), makeFallback_(std::move(fallback)) {}

std::optional<std::string> ClassFileRunner::DescribeHere(const std::string& javaName,
                                                         bool& absent) {
    absent = false;
    if (!IsJavaBinaryName(javaName))
        return std::nullopt;
    ClassBytes found = sources_->Find(javaName);
    if (found.status != ClassLookup::Found) {
        absent = found.status == ClassLookup::Absent;
        return std::nullopt;
    }
    ClassFileResult parsed = ParseClassFile(found.bytes);
    if (!parsed.file)
        return std::nullopt;
    return DescribeClassFile(*parsed.file, JavapLineEnd());
}

JavapOutcome ClassFileRunner::Describe(const std::string& javaName) {
    if (!IsAcceptableClassName(javaName))
        return JavapOutcomeOf(javaName, {}, {}, {});
    bool absent = false;
    if (auto text = DescribeHere(javaName, absent)) {
        JavapOutcome outcome;
        outcome.success = true;
        outcome.output = std::move(*text);
        return outcome;
    }
    ++leftToJavap_;
    if (makeFallback_) {
        if (!fallback_)
            fallback_ = makeFallback_();
        if (fallback_)
            return fallback_->Describe(javaName);
    }
    // Without javap: a class found nowhere fails with javap's message, anything else
    // with the generator's own.
    if (absent)
        return JavapOutcomeOf(javaName, 1, std::string(),
                              "Error: class not found: " + javaName + JavapLineEnd());
    return JavapOutcomeOf(javaName, {}, {}, {});
}

std::unique_ptr<ClassFileRunner>
MakeClassFileRunner(const GeneratorSettings& settings,
                    std::function<std::unique_ptr<JavapRunner>()> fallback) {
    auto modules = RuntimeImageOf(settings.jdkToolDirectory);
    if (!modules)
        return nullptr;
    auto image = RuntimeImage::Open(*modules);
    if (!image)
        return nullptr;
    // The class path a javap process would use: the one built for the run, else its default,
    // with its wildcards expanded as javap's launcher expands them.
    const std::string classPath = ExpandClassPathWildcards(
        settings.classPath ? *settings.classPath : settings.defaultClassPath);
    auto sources =
        std::make_unique<ClassSources>(std::move(image), classPath, HostPaths().listSeparator);
    return std::make_unique<ClassFileRunner>(std::move(sources), std::move(fallback));
}

} // namespace kf::ejb
