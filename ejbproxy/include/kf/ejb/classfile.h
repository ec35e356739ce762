#pragma once
// A class file read into what the description of a class needs: names, access flags,
// descriptors, and the Signature, Exceptions and SourceFile attributes. Every count,
// index and length is checked against the bytes; views point into the bytes given.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kf::ejb {

// The newest class-file version read (Java 25); newer files are left to javap.
inline constexpr std::uint16_t kNewestClassFileMajor = 69;

enum AccessFlag : std::uint16_t {
    kAccPublic = 0x0001,
    kAccPrivate = 0x0002,
    kAccProtected = 0x0004,
    kAccStatic = 0x0008,
    kAccFinal = 0x0010,
    kAccSynchronized = 0x0020, // methods; ACC_SUPER on classes
    kAccVolatile = 0x0040,     // fields; ACC_BRIDGE on methods
    kAccTransient = 0x0080,    // fields; ACC_VARARGS on methods
    kAccNative = 0x0100,
    kAccInterface = 0x0200,
    kAccAbstract = 0x0400,
    kAccStrict = 0x0800,
    kAccModule = 0x8000,
};

struct ClassFileMember {
    std::uint16_t access = 0;
    std::string_view name;
    std::string_view descriptor;
    std::optional<std::string_view> signature;
    // Internal names of the Exceptions attribute; nullopt without one.
    std::optional<std::vector<std::string_view>> exceptions;
    bool repeatedAttribute = false; // a Signature or Exceptions attribute given twice
};

struct ClassFile {
    std::uint16_t minor = 0;
    std::uint16_t major = 0;
    std::uint16_t access = 0;
    std::string_view thisClass;                 // internal name
    std::optional<std::string_view> superClass; // none for java/lang/Object
    std::vector<std::string_view> interfaces;
    std::optional<std::string_view> signature;
    std::optional<std::string_view> sourceFile;
    bool repeatedAttribute = false;
    std::vector<ClassFileMember> fields;
    std::vector<ClassFileMember> methods;
};

enum class ClassFileError {
    None,
    NotAClassFile, // wrong magic
    Truncated,     // a count, length or index reaches past the end
    Malformed,     // an index to the wrong kind of constant, an unknown tag, bytes left over
    NewerVersion,  // a major version above kNewestClassFileMajor
};

struct ClassFileResult {
    std::optional<ClassFile> file;
    ClassFileError error = ClassFileError::None;
};

// Reads the class file in `bytes`, which must outlive the result.
ClassFileResult ParseClassFile(std::string_view bytes);

} // namespace kf::ejb
