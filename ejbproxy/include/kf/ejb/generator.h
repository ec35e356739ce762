#pragma once
// One generation run: the ProxyGenerator and FindOrGenerate.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kf/ejb/classresolver.h"
#include "kf/ejb/javaclassproxy.h"
#include "kf/ejb/settings.h"
#include "kf/ejb/typemap.h"

namespace kf::ejb {

class JavapRunner;

inline constexpr const char* kFixedClasses[] = {
    "java.util.Collections",
    "java.util.Vector",
    "javax.naming.NoInitialContextException",
    "java.lang.ClassNotFoundException",
    "javax.ejb.DuplicateKeyException",
    "javax.ejb.ObjectNotFoundException",
};

// Called after each class: classes finished (generated or failed) of those met so far.
using ProgressCallback = std::function<void(std::size_t done, std::size_t known)>;

// A prefix must begin a script name: a letter, then letters, digits, #, $, %, - or _.
// Empty means no prefix.
bool IsAcceptablePrefix(std::string_view prefix);

class ProxyGenerator final : public ClassResolver {
public:
    ProxyGenerator(GeneratorSettings settings, std::string prefix, JavapRunner& javap);

    // Generates the home interface (default: remote + "Home"), the remote interface and
    // the fixed classes, then writes the result files. True when both interfaces were
    // generated and every file of the run was written.
    bool Run(const std::string& remoteInterface, const std::optional<std::string>& homeInterface);

    void SetProgress(ProgressCallback progress) { progress_ = std::move(progress); }

    JavaClassProxy* FindOrGenerate(const std::string& javaName) override;
    void AddError(std::string text) override;

    const std::string& Prefix() const { return prefix_; }
    const GeneratorSettings& Settings() const { return settings_; }
    const std::vector<std::unique_ptr<JavaClassProxy>>& Generated() const { return generated_; }
    const std::vector<std::string>& Errors() const { return errors_; }
    // Files the run wrote, in the order written.
    const std::vector<std::string>& Written() const { return written_; }
    // Why ejbproxies.err could not be written; empty when it was written or not needed.
    const std::string& ErrorFileFailure() const { return errorFileFailure_; }

private:
    bool GenerateClass(JavaClassProxy& cls);
    // Writes one file of the run; a failure becomes a message and fails the run.
    bool WriteRunFile(const std::string& name, std::string_view text);
    void WriteErrorFile();

    GeneratorSettings settings_;
    std::string prefix_;
    JavapRunner& javap_;
    std::vector<std::unique_ptr<JavaClassProxy>> generated_;
    std::vector<JavaClassProxy*> inProgress_;
    ProxyNameRegistry names_;
    std::vector<std::string> errors_;
    std::vector<std::string> written_;
    std::string errorFileFailure_;
    bool writeFailed_ = false;
    std::size_t known_ = 0;
    ProgressCallback progress_;
};

struct RunRequest {
    std::optional<std::string> classPathList;
    std::string prefix;
    std::string remoteInterface;
    std::optional<std::string> homeInterface;
};

// What a whole run did, for the front ends to tell their callers.
struct RunReport {
    bool succeeded = false;
    std::vector<std::string> written; // files written, in the current directory
    std::size_t messages = 0;         // messages in ejbproxies.err
    std::string errorFileFailure;     // why ejbproxies.err could not be written, or empty
    std::string javapNotFound;        // where javap was looked for in vain, or empty
};

// A whole run as both front ends perform it: settings from the registry and the
// environment, the javap runner, the generation and the result files.
RunReport GenerateEjbProxies(const RunRequest& request, ProgressCallback progress = {});

} // namespace kf::ejb
