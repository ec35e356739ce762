// KF_CreateJavaVM: joins the process's Java VM or creates it with the companion jar on the
// class path. One interface object per call; the VM outlives them all.
#include <filesystem>
#include <mutex>
#include <new>
#include <system_error>
#include <vector>

#include "kf/jvmhost/javavm.h"
#include "kf/jvmhost/vmsetup.h"
#include "kf/support/javaparts.h"
#include "platform.h"

namespace kf::jvmhost {
namespace {

class VmReference final : public JavaVMInterface {
public:
    explicit VmReference(JavaVM* vm) : vm_(vm) {}

    // A thread that is already attached gets its existing JNIEnv, and JNI_EDETACHED leads to
    // attaching it with default arguments. Any other result, such as an unsupported JNI version,
    // returns kNoEnvironment with *env left null.
    std::int32_t GetEnv(void** env) override {
        if (env == nullptr)
            return kBadArgument;
        *env = nullptr;
        void* found = nullptr;
        jint rc = vm_->GetEnv(&found, JNI_VERSION_1_8);
        if (rc == JNI_EDETACHED)
            rc = vm_->AttachCurrentThread(&found, nullptr);
        if (rc != JNI_OK || found == nullptr)
            return kNoEnvironment;
        *env = found;
        return kOk;
    }

    // The destructor is private, so Release is the only way to free a reference. Each
    // KF_CreateJavaVM call makes its own reference.
    void Release() override { delete this; }

private:
    ~VmReference() = default;
    JavaVM* vm_;
};

// Serializes the check-then-create in JoinOrCreate, so two threads cannot both find no VM and both
// create one.
std::mutex vmMutex;

// The first companion jar that exists; else the one beside this library, which the JVM's
// class loader then reports as missing.
std::string CompanionJar() {
    const std::string own = OwnFolder() + DirectorySeparator();
    // Folder and file name are concatenated directly, so each folder must end with its separator,
    // as own does.
    for (const auto& folder : support::JavaPartFolders(own)) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(folder + kCompanionJarName, ec))
            return folder + kCompanionJarName;
    }
    return own + kCompanionJarName;
}

JavaVM* JoinOrCreate() {
    std::lock_guard lock(vmMutex);
    const auto jvm = LoadJvmLibrary();
    if (!jvm)
        return nullptr;
    JavaVM* vm = nullptr;
    jsize count = 0;
    // A process holds at most one VM, so one slot is enough. An existing VM is joined as it is,
    // and none of the options below apply to it.
    if (jvm->getCreated(&vm, 1, &count) == JNI_OK && count > 0 && vm != nullptr)
        return vm;

    const std::string jar = CompanionJar();
    std::vector<std::string> texts =
        VmOptions(jar, EnvironmentVariable("CLASSPATH"), EnvironmentVariable("KF_JVM_OPTIONS"));
    std::vector<JavaVMOption> options(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // The option strings stay owned by texts, which lives until create below has returned.
        options[i].optionString = texts[i].data();
        options[i].extraInfo = nullptr;
    }
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(options.size());
    args.options = options.data();
    // An option the JVM does not know, for instance one from KF_JVM_OPTIONS, makes creation fail
    // instead of being skipped.
    args.ignoreUnrecognized = JNI_FALSE;
    void* env = nullptr;
    if (jvm->create(&vm, &env, &args) != JNI_OK)
        return nullptr;
    return vm;
}

} // namespace
} // namespace kf::jvmhost

KF_JVMHOST_EXPORT std::int32_t KF_JVMHOST_CALL KF_CreateJavaVM(kf::jvmhost::JavaVMInterface** vm,
                                                               std::int32_t /*reserved*/) {
    using namespace kf::jvmhost;
    if (vm == nullptr)
        return kBadArgument;
    *vm = nullptr;
    JavaVM* javaVm = nullptr;
    try {
        // Checked first so that a missing runtime reports kNoJavaRuntime rather than
        // kCreateFailed. The result is cached, so the second call inside JoinOrCreate does not
        // search again.
        if (!LoadJvmLibrary())
            return kNoJavaRuntime;
        javaVm = JoinOrCreate();
    } catch (...) {
        return kCreateFailed;
    }
    if (javaVm == nullptr)
        return kCreateFailed;
    auto* reference = new (std::nothrow) VmReference(javaVm);
    if (reference == nullptr)
        return kCreateFailed;
    *vm = reference;
    return kOk;
}
