// The export sources of a run: a proxy class per port, a structure per structure type its
// operations reach, and the list naming them all.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kf/wsdl/operations.h"

namespace kf::wsdl {

struct OutputFile {
    std::string name;
    std::string bytes;
};

struct WriterOptions {
    std::string prefix;                      // before every class name
    std::optional<std::u16string> className; // one port only
    std::string wsdlName;                    // the file named, for the comment line
};

struct GeneratedFiles {
    std::vector<OutputFile> files; // structures (each after those it uses), then proxies
};

// Throws WsdlError for text that a generated file cannot carry.
GeneratedFiles WriteProxies(const DocumentSet& set, const std::vector<PortModel>& ports,
                            const WriterOptions& options);

// The list file: the files' names, one a line (CR LF).
std::string ListText(const GeneratedFiles& files);

} // namespace kf::wsdl
