// MapJavaType, MakeProxyName and LegaliseMemberName.

#include "kf/ejb/typemap.h"

#include <string_view>

#include "kf/ejb/classresolver.h"
#include "kf/ejb/javaclassproxy.h"
#include "kf/support/scriptwords.h"

namespace kf::ejb {
namespace {

// One mapping row. Lookups compare the Java name exactly and are case-sensitive.
struct TypeRow {
    std::string_view java;
    std::string_view script;
};

// Rows here are returned with the second MappedType field true. "void" maps to an empty script
// name.
constexpr TypeRow kSimpleTypes[] = {
    {"void", ""},
    {"short", "int"},
    {"int", "long"},
    {"long", "longlong"},
    {"float", "real"},
    {"double", "double"},
    {"boolean", "boolean"},
    {"byte", "int"},
    {"char", "char"},
    {"java.lang.String", "string"},
    {"java.util.Date", "datetime"},
};

// These rows are returned with the flag false. They win over the resolver, so these classes never
// get a generated proxy.
constexpr TypeRow kObjectTypes[] = {
    {"java.lang.Object", "any"},
    {"java.lang.Exception", "exception"},
    {"java.lang.Class", "any"},
};

// Linear search that returns the first exact match, or nullptr when nothing matches.
const TypeRow* Find(const auto& table, std::string_view java) {
    for (const TypeRow& row : table) {
        if (row.java == java)
            return &row;
    }
    return nullptr;
}

// Classes in these packages get no user prefix in MakeProxyName.
bool IsJdkClass(std::string_view javaName) {
    return javaName.starts_with("java.") || javaName.starts_with("javax.");
}

} // namespace

// Lowers only ASCII A-Z and leaves every other byte as it is, whatever the locale.
std::string ToLowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// Checks the simple table, then the object table, then asks the resolver, which may generate a
// proxy. For example, "int" gives {"long", true}, while "com.acme.Account" gives that class's
// proxyName with false. A null from the resolver gives nullopt.
std::optional<MappedType> MapJavaType(const std::string& javaType, ClassResolver& resolver) {
    if (const TypeRow* row = Find(kSimpleTypes, javaType)) {
        return MappedType{std::string(row->script), true};
    }
    if (const TypeRow* row = Find(kObjectTypes, javaType)) {
        return MappedType{std::string(row->script), false};
    }
    JavaClassProxy* cls = resolver.FindOrGenerate(javaType);
    if (cls == nullptr)
        return std::nullopt;
    return MappedType{cls->proxyName, false};
}

// Names are keyed by the lowercased simple name, so "a.Foo" and "b.foo" share one counter. The
// first request returns the base; later ones add _1, _2 and so on. For example, prefix "n_" turns
// com.acme.Account into "n_Account", and a second request into "n_Account_1". A reserved simple
// name gets "java_" before the prefix is added.
std::string ProxyNameRegistry::MakeProxyName(const std::string& javaName,
                                             const std::string& prefix) {
    std::size_t lastDot = javaName.rfind('.');
    std::string simple = lastDot == std::string::npos ? javaName : javaName.substr(lastDot + 1);
    std::string key = ToLowerAscii(simple);
    std::string base = kf::support::IsReservedClassName(key) ? "java_" + simple : simple;
    if (!IsJdkClass(javaName))
        base = prefix + base;

    for (ProxyNameEntry& entry : entries_) {
        if (entry.key == key) {
            std::string name = base + "_" + std::to_string(entry.counter);
            // The counter is a 16-bit field; it wraps as such a counter would.
            entry.counter = static_cast<std::int16_t>(entry.counter + 1);
            return name;
        }
    }
    entries_.push_back({key, 1});
    return base;
}

// Appends "_j" when the lowercased name is reserved, and keeps the caller's casing in the result.
std::string LegaliseMemberName(const std::string& name) {
    return kf::support::IsReservedMemberName(ToLowerAscii(name)) ? name + "_j" : name;
}

} // namespace kf::ejb
