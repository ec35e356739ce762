// A generation run: FindOrGenerate and the order of the work.

#include "kf/ejb/generator.h"

#include <algorithm>

#include "kf/ejb/classparser.h"
#include "kf/ejb/classreader.h"
#include "kf/ejb/hostenvironment.h"
#include "kf/ejb/javapformat.h"
#include "kf/ejb/javapservice.h"
#include "kf/ejb/proxywriter.h"
#include "kf/ejb/resultfiles.h"
#include "kf/ejb/textfile.h"
#include "kf/registry/registry.h"

namespace kf::ejb {
namespace {

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

bool IsAcceptablePrefix(std::string_view prefix) {
    if (prefix.empty())
        return true;
    if (!IsAsciiLetter(prefix.front()))
        return false;
    return std::all_of(prefix.begin(), prefix.end(), [](char c) {
        return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '#' || c == '$' || c == '%' ||
               c == '-' || c == '_';
    });
}

ProxyGenerator::ProxyGenerator(GeneratorSettings settings, std::string prefix, JavapRunner& javap)
    : settings_(std::move(settings)), prefix_(std::move(prefix)), javap_(javap) {}

void ProxyGenerator::AddError(std::string text) {
    errors_.push_back(std::move(text));
}

JavaClassProxy* ProxyGenerator::FindOrGenerate(const std::string& javaName) {
    auto sameName = [&](const auto& cls) { return cls->javaName == javaName; };
    if (auto it = std::find_if(generated_.begin(), generated_.end(), sameName);
        it != generated_.end())
        return it->get();
    // A class that refers back to one still being generated gets its record: this ends cycles.
    if (auto it = std::find_if(inProgress_.begin(), inProgress_.end(), sameName);
        it != inProgress_.end())
        return *it;

    auto cls = std::make_unique<JavaClassProxy>();
    cls->javaName = javaName;
    cls->proxyName = names_.MakeProxyName(javaName, prefix_);

    inProgress_.push_back(cls.get());
    ++known_;
    const bool generated = GenerateClass(*cls);
    inProgress_.pop_back();
    if (progress_)
        progress_(known_ - inProgress_.size(), known_);
    if (!generated)
        return nullptr;
    generated_.push_back(std::move(cls));
    return generated_.back().get();
}

bool ProxyGenerator::GenerateClass(JavaClassProxy& cls) {
    JavapOutcome description = javap_.Describe(cls.javaName);
    if (!description.success) {
        AddError(std::move(description.errorText));
        return false;
    }
    // A nested class may throw a type variable of its enclosing class, whose bound only
    // the enclosing class's head tells; it is described for that alone, not generated.
    const auto enclosing = [this](const std::string& outer,
                                  const std::string& variable) -> std::optional<std::string> {
        JavapOutcome outerDescription = javap_.Describe(outer);
        if (!outerDescription.success)
            return std::nullopt;
        return DeclaredVariableBound(outerDescription.output, variable);
    };
    std::vector<ProxyMember> members;
    if (!ReadClassDescription(cls, PrepareDescription(std::move(description.output), enclosing),
                              *this, members))
        return false;
    // A class whose file is missing must not be listed, nor used by the classes that refer to it.
    return WriteRunFile(cls.proxyName + ".srx", ComposeProxyText(cls, members));
}

bool ProxyGenerator::WriteRunFile(const std::string& name, std::string_view text) {
    std::string reason;
    if (WriteTextModeFile(name, text, &reason)) {
        written_.push_back(name);
        return true;
    }
    AddError("Can't write " + name + ": " + reason + "\n");
    writeFailed_ = true;
    return false;
}

void ProxyGenerator::WriteErrorFile() {
    std::string reason;
    if (WriteTextModeFile(kErrorFileName, ComposeErrorFile(errors_), &reason))
        written_.push_back(kErrorFileName);
    else
        errorFileFailure_ = std::move(reason);
}

bool ProxyGenerator::Run(const std::string& remoteInterface,
                         const std::optional<std::string>& homeInterface) {
    // The prefix becomes part of file names and script class names: one that could leave
    // the current directory or break the script is refused before anything is written.
    if (!IsAcceptablePrefix(prefix_)) {
        AddError("Bad prefix: " + prefix_ +
                 " (a prefix starts with a letter and holds only letters, digits, #, $, %, - "
                 "and _)\n");
        WriteErrorFile();
        return false;
    }
    const std::string home = homeInterface.value_or(remoteInterface + "Home");
    bool succeeded = FindOrGenerate(home) != nullptr && FindOrGenerate(remoteInterface) != nullptr;
    if (succeeded) {
        for (const char* fixed : kFixedClasses)
            FindOrGenerate(fixed);
        // The list names only files that exist: after a failed write there is none.
        succeeded =
            !writeFailed_ &&
            WriteRunFile(MappingFileName(remoteInterface),
                         ComposeMappingFile(remoteInterface, generated_)) &&
            WriteRunFile(kResultListFileName, ComposeResultList(remoteInterface, generated_));
    }
    if (!errors_.empty())
        WriteErrorFile();
    return succeeded;
}

RunReport GenerateEjbProxies(const RunRequest& request, ProgressCallback progress) {
    auto registry = kf::registry::OpenSystemRegistry();
    std::optional<std::string> classPathVariable;
    classPathVariable = EnvironmentVariable("CLASSPATH");
    GeneratorSettings settings =
        GatherSettings(request.classPathList, classPathVariable, *registry);
    RunReport report;
    report.javapNotFound = WhereJavapIsMissing(settings);
    auto javap = MakeJavapRunner(settings);
    ProxyGenerator generator(std::move(settings), request.prefix, *javap);
    generator.SetProgress(std::move(progress));
    report.succeeded = generator.Run(request.remoteInterface, request.homeInterface);
    report.written = generator.Written();
    report.messages = generator.Errors().size();
    report.errorFileFailure = generator.ErrorFileFailure();
    return report;
}

} // namespace kf::ejb
