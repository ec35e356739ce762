// javap runs and the preparation of what they print.

#include "kf/ejb/classreader.h"

#include <filesystem>
#include <system_error>

#include "kf/ejb/javapformat.h"
#include "kf/ejb/privatefolder.h"
#include "kf/ejb/process.h"
#include "kf/support/files.h"

namespace kf::ejb {
// The error text used whenever javap gives no usable output and no error text of its own.
std::string CantGetInformation(const std::string& javaName) {
    return "Can't get information of " + javaName;
}

// A leading '-' would be read by javap as an option. Control characters and characters such as
// '/', '\\', ':', '*' and '|' are refused as well. An empty name fails too.
bool IsAcceptableClassName(const std::string& javaName) {
    if (javaName.empty() || javaName.front() == '-')
        return false;
    for (unsigned char c : javaName) {
        if (c < 0x20 || c == 0x7f)
            return false;
        switch (c) {
        case '/':
        case '\\':
        case ':':
        case '*':
        case '?':
        case '"':
        case '<':
        case '>':
        case '|':
            return false;
        default:
            break;
        }
    }
    return true;
}

// The directory and the program name are joined by plain concatenation, so an empty directory
// yields just "javap".
std::string JavapProgram(const GeneratorSettings& settings) {
    return settings.jdkToolDirectory + "javap";
}

// -s makes javap print internal type signatures and -public limits it to public members. The class
// path is passed only when the settings hold one.
std::vector<std::string> JavapOptions(const GeneratorSettings& settings) {
    std::vector<std::string> options{"-s", "-public"};
    if (settings.classPath) {
        options.push_back("-classpath");
        options.push_back(*settings.classPath);
    }
    return options;
}

// Success needs exit code 0, some output and non-empty text after truncation. Otherwise the output
// is cleared and the error text is javap's standard error if it is non-empty, else the generic
// message. For example, exit 0 with empty output fails with that generic message.
JavapOutcome JavapOutcomeOf(const std::string& javaName, std::optional<int> exitCode,
                            std::optional<std::string> output, std::optional<std::string> error) {
    JavapOutcome outcome;
    if (exitCode && *exitCode == 0 && output) {
        // Read as text: it ends at the first zero byte.
        output->resize(std::char_traits<char>::length(output->c_str()));
        outcome.output = std::move(*output);
        outcome.success = !outcome.output.empty();
    }
    if (!outcome.success) {
        outcome.output.clear();
        outcome.errorText =
            error && !error->empty() ? std::move(*error) : CantGetInformation(javaName);
    }
    return outcome;
}

// A refused name or a folder that cannot be created goes through JavapOutcomeOf with nothing set,
// so it yields the generic message.
JavapOutcome ProcessJavapRunner::Describe(const std::string& javaName) {
    if (!IsAcceptableClassName(javaName))
        return JavapOutcomeOf(javaName, {}, {}, {});

    // javap's output goes to files of a folder of our own, never to files named after the
    // class in the current directory, where they could replace a user's file.
    const std::optional<PrivateFolder> folder = PrivateFolder::Create();
    if (!folder)
        return JavapOutcomeOf(javaName, {}, {}, {});
    const std::filesystem::path outputFile = folder->path() / "javap.out";
    const std::filesystem::path errorFile = folder->path() / "javap.err";
    std::vector<std::string> arguments = JavapOptions(settings_);
    arguments.push_back(javaName);

    std::optional<int> exitCode =
        RunRedirected(JavapProgram(settings_), arguments, outputFile.string(), errorFile.string());
    return JavapOutcomeOf(javaName, exitCode, kf::support::ReadWholeFile(outputFile),
                          kf::support::ReadWholeFile(errorFile));
}

// Newer javap text is first converted to the classic form. A leading "No source" then gets a line
// break after its nine characters. Last, each blank following a full stop is dropped, so "java.
// lang.String" becomes "java.lang.String".
std::string PrepareDescription(std::string text, const EnclosingVariableBound& enclosing) {
    if (IsModernJavapFormat(text))
        text = ConvertModernJavapFormat(text, enclosing);

    if (text.starts_with("No source"))
        text.insert(9, "\r\n");

    // Qualified names may be printed with blanks after their full stops.
    std::string prepared;
    prepared.reserve(text.size());
    for (char c : text) {
        if (c == ' ' && !prepared.empty() && prepared.back() == '.')
            continue;
        prepared += c;
    }
    return prepared;
}

} // namespace kf::ejb
