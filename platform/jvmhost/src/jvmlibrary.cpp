/*
 * Finds the JVM library's two entry points once per process. The function-local static runs the
 * search on the first call, and every later call returns that same result. A failed search is
 * cached too, so a missing runtime is not looked for again.
 */
#include "platform.h"

namespace kf::jvmhost {

std::optional<JvmEntryPoints> LoadJvmLibrary() {
    static const std::optional<JvmEntryPoints> loaded = []() -> std::optional<JvmEntryPoints> {
        const auto f = LoadFirstJvm(SystemJvmCandidates(), SystemLibraryLoader());
        if (!f)
            return std::nullopt;
        JvmEntryPoints e;
        e.create = reinterpret_cast<CreateJavaVMProc>(f->createJavaVM);
        e.getCreated = reinterpret_cast<GetCreatedJavaVMsProc>(f->getCreatedJavaVMs);
        return e;
    }();
    return loaded;
}

} // namespace kf::jvmhost
