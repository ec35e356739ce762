/*
 * Records the calls the tool serves, one text line each, kept in memory and, when
 * KF_DRAFTORA_JOURNAL names a file, appended to it. Record builds the line "Object.Member
 * kind(args) -> result", with a parenthesized note when one is given, using FormatValue for each
 * value; Note stores a finished line and writes it out.
 */
#include "kf/draftora/journal.h"

#include <cstdlib>
#include <fstream>

#include "kf/draftora/node.h"
#include "kf/draftora/tool.h"
#include "kf/support/quoting.h"
#include "kf/support/utf16.h"

namespace kf::draftora {

using kf::automation::InvokeKind;
using kf::automation::InvokeResult;
using kf::automation::Value;
using kf::support::Quote;

// Int 5 gives "5", UInt 5 gives "5u", a string is quoted through Quote, an empty value gives
// "empty", a null object gives "null", a Node gives its Describe text, and any other object gives
// "object".
std::string FormatValue(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Empty:
        return "empty";
    case Value::Kind::Bool:
        return v.AsBool() ? "true" : "false";
    case Value::Kind::Int:
        return std::to_string(v.AsInt());
    case Value::Kind::UInt:
        return std::to_string(v.AsUInt()) + "u";
    case Value::Kind::String:
        return Quote(v.AsString());
    case Value::Kind::Object:
        break;
    }
    auto object = v.AsObject();
    if (!object)
        return "null";
    if (auto node = std::dynamic_pointer_cast<Node>(object))
        return kf::support::Utf16ToUtf8(node->Describe());
    return "object";
}

Journal::Journal() {
    // Read once, at construction; a later change to the environment does not redirect the journal.
    file_ = EnvVar("KF_DRAFTORA_JOURNAL");
}

void Journal::Record(const std::u16string& object, std::u16string_view member, InvokeKind kind,
                     std::span<const Value> args, const InvokeResult& result,
                     std::string_view note) {
    std::string line =
        kf::support::Utf16ToUtf8(object) + "." + kf::support::Utf16ToUtf8(member) + " ";
    // Any kind other than Get and Put is written as "call". A failed call ends in "-> error"
    // followed by the quoted description, and an unknown member ends in "-> unknown".
    line += kind == InvokeKind::Get ? "get" : kind == InvokeKind::Put ? "put" : "call";
    line += "(";
    for (std::size_t i = 0; i < args.size(); ++i)
        line += (i ? ", " : "") + FormatValue(args[i]);
    line += ") -> ";
    switch (result.status) {
    case InvokeResult::Status::Ok:
        line += FormatValue(result.value);
        break;
    case InvokeResult::Status::UnknownName:
        line += "unknown";
        break;
    case InvokeResult::Status::Failed:
        line += "error " + Quote(result.description);
        break;
    }
    if (!note.empty())
        (line += " (") += std::string(note) + ")";
    Note(line);
}

void Journal::Note(const std::string& line) {
    lines_.push_back(line);
    if (!file_.empty()) {
        // The file is opened and closed for each line in append mode, so each line reaches the
        // file as it is noted; binary mode keeps the line end a bare LF.
        std::ofstream out(file_, std::ios::app | std::ios::binary);
        out << line << '\n';
    }
}

} // namespace kf::draftora
