#pragma once
// Describing classes without a JVM: class files read from the JDK's runtime image and the
// class path, written as the classic text the javap path gives after its rewriting.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kf/ejb/classreader.h"
#include "kf/ejb/classsources.h"

namespace kf::ejb {

// Which runner a run uses: "javap" forces today's javap runners, "classfile" the class-file
// reader alone (a class it cannot read then fails the way javap fails); anything else:
// automatic. The environment variable KF_EJB_CLASS_READER, when set and not empty, decides;
// otherwise the registry's ClassReader value (settings.classReader), so that a machine
// can be set once and one run still be told otherwise.
enum class ClassReaderChoice { Automatic, Javap, ClassFile };
ClassReaderChoice ClassReaderChoiceOf(const std::optional<std::string>& variable,
                                      const std::string& registryValue);
ClassReaderChoice ClassReaderFor(const GeneratorSettings& settings);
inline constexpr const char* kClassReaderVariable = "KF_EJB_CLASS_READER";

class ClassFileRunner : public JavapRunner {
public:
    // fallback: makes the runner for classes this one cannot describe; null when there is
    // none, so that such a class fails with javap's message.
    ClassFileRunner(std::unique_ptr<ClassSources> sources,
                    std::function<std::unique_ptr<JavapRunner>()> fallback);
    JavapOutcome Describe(const std::string& javaName) override;

    // How many classes went to the fallback (or failed for want of one).
    std::size_t LeftToJavap() const { return leftToJavap_; }

private:
    std::optional<std::string> DescribeHere(const std::string& javaName, bool& absent);

    std::unique_ptr<ClassSources> sources_;
    std::function<std::unique_ptr<JavapRunner>()> makeFallback_;
    std::unique_ptr<JavapRunner> fallback_;
    std::size_t leftToJavap_ = 0;
};

// The class-file runner for these settings, or null when the JDK has no readable runtime
// image. fallback as above.
std::unique_ptr<ClassFileRunner>
MakeClassFileRunner(const GeneratorSettings& settings,
                    std::function<std::unique_ptr<JavapRunner>()> fallback);

} // namespace kf::ejb
