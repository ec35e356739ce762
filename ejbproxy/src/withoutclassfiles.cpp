// Builds without zlib read no runtime image or archive: every run uses javap.

#include "kf/ejb/classfilerunner.h"

namespace kf::ejb {

std::unique_ptr<ClassFileRunner>
MakeClassFileRunner(const GeneratorSettings&, std::function<std::unique_ptr<JavapRunner>()>) {
    return nullptr;
}

} // namespace kf::ejb
