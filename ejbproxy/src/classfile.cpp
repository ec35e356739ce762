// Reading a class file: the constant pool, the class's names, its members and the few
// attributes the description needs. Nothing is trusted: each read is checked first.

#include "kf/ejb/classfile.h"

#include <cstddef>
#include <utility>

namespace kf::ejb {
namespace {

// Tag values of constant pool entries. ConstantPool::Read switches on them to know how many bytes
// each entry takes, and any tag not listed here makes the file Malformed.
enum Tag : std::uint8_t {
    kUtf8 = 1,
    kInteger = 3,
    kFloat = 4,
    kLong = 5,
    kDouble = 6,
    kClass = 7,
    kString = 8,
    kFieldref = 9,
    kMethodref = 10,
    kInterfaceMethodref = 11,
    kNameAndType = 12,
    kMethodHandle = 15,
    kMethodType = 16,
    kDynamic = 17,
    kInvokeDynamic = 18,
    kModule = 19,
    kPackage = 20,
};

// Thrown by every failing check and caught only in ParseClassFile, which turns it into the
// result's error, so the reading code needs no error returns.
struct Failure {
    ClassFileError error;
};

// Big-endian cursor over the class bytes. Every read first checks that enough bytes remain, so a
// cut file throws Truncated instead of reading past the end. Returned views point into the
// caller's bytes, which must outlive them.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    std::size_t Remaining() const { return bytes_.size() - pos_; }
    std::size_t Position() const { return pos_; }

    std::uint8_t U1() {
        Need(1);
        return static_cast<std::uint8_t>(bytes_[pos_++]);
    }
    std::uint16_t U2() {
        Need(2);
        // The high byte comes first: bytes 0x01 0x2A give 0x012A, that is 298.
        auto v = static_cast<std::uint16_t>((Byte(pos_) << 8) | Byte(pos_ + 1));
        pos_ += 2;
        return v;
    }
    std::uint32_t U4() {
        Need(4);
        // Each byte is widened to 32 bits before shifting, because a byte promoted to int and
        // shifted left by 24 would overflow for a top byte of 0x80 or more.
        std::uint32_t v = (std::uint32_t{Byte(pos_)} << 24) |
                          (std::uint32_t{Byte(pos_ + 1)} << 16) |
                          (std::uint32_t{Byte(pos_ + 2)} << 8) | Byte(pos_ + 3);
        pos_ += 4;
        return v;
    }
    std::string_view Bytes(std::size_t n) {
        Need(n);
        std::string_view v = bytes_.substr(pos_, n);
        pos_ += n;
        return v;
    }
    void Skip(std::size_t n) { Bytes(n); }

private:
    void Need(std::size_t n) const {
        if (n > Remaining())
            throw Failure{ClassFileError::Truncated};
    }
    std::uint8_t Byte(std::size_t at) const { return static_cast<std::uint8_t>(bytes_[at]); }

    std::string_view bytes_;
    std::size_t pos_ = 0;
};

// Only a Utf8's text and a Class's name index are kept, since those are the only lookups made.
// Other entries keep just their tag.
struct Constant {
    std::uint8_t tag = 0;  // 0: unusable (index 0, the second slot of a long or double)
    std::uint16_t ref = 0; // a Class's name index
    std::string_view text; // a Utf8's bytes
};

class ConstantPool {
public:
    void Read(Reader& in) {
        const std::uint16_t count = in.U2();
        if (count == 0)
            throw Failure{ClassFileError::Malformed};
        // Each entry takes at least three bytes: a count beyond that is a cut file, found
        // before anything is reserved for it.
        if (std::size_t{count - 1u} * 3 > in.Remaining())
            throw Failure{ClassFileError::Truncated};
        // Slot 0 keeps tag 0, so index 0 fails every lookup. So do the second slots of longs and
        // doubles, which are skipped below.
        entries_.assign(count, Constant{});
        for (std::uint16_t i = 1; i < count; ++i) {
            Constant& c = entries_[i];
            c.tag = in.U1();
            switch (c.tag) {
            case kUtf8:
                // The length is read first as the argument, then that many bytes become a view
                // into the file. The encoding of the text is not checked here.
                c.text = in.Bytes(in.U2());
                break;
            case kClass:
                c.ref = in.U2();
                break;
            case kString:
            case kMethodType:
            case kModule:
            case kPackage:
                in.Skip(2);
                break;
            case kMethodHandle:
                in.Skip(3);
                break;
            case kInteger:
            case kFloat:
            case kFieldref:
            case kMethodref:
            case kInterfaceMethodref:
            case kNameAndType:
            case kDynamic:
            case kInvokeDynamic:
                in.Skip(4);
                break;
            case kLong:
            case kDouble:
                in.Skip(8);
                // A long or double takes two slots, and the extra step leaves the next slot at tag
                // 0. A long in the last slot, say at i 4 of a pool with count 5, pushes i to 5 and
                // the file is Malformed.
                ++i; // the next slot is unusable
                if (i >= count)
                    throw Failure{ClassFileError::Malformed};
                break;
            default:
                throw Failure{ClassFileError::Malformed};
            }
        }
    }

    // An index past the pool or of the wrong tag throws Malformed, so one bad reference anywhere
    // fails the whole parse.
    std::string_view Utf8(std::uint16_t index) const {
        if (index >= entries_.size() || entries_[index].tag != kUtf8)
            throw Failure{ClassFileError::Malformed};
        return entries_[index].text;
    }
    std::string_view ClassName(std::uint16_t index) const {
        if (index >= entries_.size() || entries_[index].tag != kClass)
            throw Failure{ClassFileError::Malformed};
        return Utf8(entries_[index].ref);
    }

private:
    std::vector<Constant> entries_;
};

struct Attribute {
    std::string_view name;
    std::string_view body;
};

// Reads the name index and the u4 length-prefixed body, leaving the cursor past the body. Callers
// ignore attributes they do not know by dropping the result.
Attribute ReadAttribute(Reader& in, const ConstantPool& pool) {
    Attribute a;
    a.name = pool.Utf8(in.U2());
    a.body = in.Bytes(in.U4());
    return a;
}

// The one index a Signature or SourceFile attribute holds.
std::string_view IndexedUtf8(const Attribute& a, const ConstantPool& pool) {
    if (a.body.size() != 2)
        throw Failure{ClassFileError::Malformed};
    Reader in(a.body);
    return pool.Utf8(in.U2());
}

std::vector<std::string_view> ExceptionNames(const Attribute& a, const ConstantPool& pool) {
    Reader in(a.body);
    const std::uint16_t count = in.U2();
    // The body must be exactly the count followed by that many u2 indexes. For example, count 2
    // needs 4 bytes after it, and any surplus or shortage is Malformed.
    if (in.Remaining() != std::size_t{count} * 2)
        throw Failure{ClassFileError::Malformed};
    std::vector<std::string_view> names;
    names.reserve(count);
    for (std::uint16_t i = 0; i < count; ++i)
        names.push_back(pool.ClassName(in.U2()));
    return names;
}

std::vector<ClassFileMember> ReadMembers(Reader& in, const ConstantPool& pool, bool methods) {
    const std::uint16_t count = in.U2();
    // Each member takes at least 8 bytes, four u2 values. An impossible count therefore fails as
    // Truncated before the vector is sized.
    if (std::size_t{count} * 8 > in.Remaining())
        throw Failure{ClassFileError::Truncated};
    std::vector<ClassFileMember> members(count);
    for (ClassFileMember& m : members) {
        m.access = in.U2();
        m.name = pool.Utf8(in.U2());
        m.descriptor = pool.Utf8(in.U2());
        const std::uint16_t attributes = in.U2();
        for (std::uint16_t k = 0; k < attributes; ++k) {
            Attribute a = ReadAttribute(in, pool);
            if (a.name == "Signature") {
                // A second Signature or Exceptions attribute marks the member, and the later value
                // replaces the earlier one. The description refuses any marked member.
                m.repeatedAttribute |= m.signature.has_value();
                m.signature = IndexedUtf8(a, pool);
            } else if (methods && a.name == "Exceptions") {
                m.repeatedAttribute |= m.exceptions.has_value();
                m.exceptions = ExceptionNames(a, pool);
            }
        }
    }
    return members;
}

ClassFile Read(std::string_view bytes) {
    Reader in(bytes);
    // Checked before U4 so that a file shorter than four bytes reports NotAClassFile rather than
    // Truncated.
    if (in.Remaining() < 4 || in.U4() != 0xCAFEBABE)
        throw Failure{ClassFileError::NotAClassFile};
    ClassFile cf;
    cf.minor = in.U2();
    cf.major = in.U2();
    // Only the major number is compared; the minor is kept but never checked.
    if (cf.major > kNewestClassFileMajor)
        throw Failure{ClassFileError::NewerVersion};
    ConstantPool pool;
    pool.Read(in);
    cf.access = in.U2();
    cf.thisClass = pool.ClassName(in.U2());
    // An index of 0 leaves superClass empty instead of failing the lookup.
    if (const std::uint16_t super = in.U2(); super != 0)
        cf.superClass = pool.ClassName(super);
    const std::uint16_t interfaces = in.U2();
    if (std::size_t{interfaces} * 2 > in.Remaining())
        throw Failure{ClassFileError::Truncated};
    for (std::uint16_t i = 0; i < interfaces; ++i)
        cf.interfaces.push_back(pool.ClassName(in.U2()));
    cf.fields = ReadMembers(in, pool, false);
    cf.methods = ReadMembers(in, pool, true);
    const std::uint16_t attributes = in.U2();
    for (std::uint16_t k = 0; k < attributes; ++k) {
        Attribute a = ReadAttribute(in, pool);
        if (a.name == "Signature") {
            cf.repeatedAttribute |= cf.signature.has_value();
            cf.signature = IndexedUtf8(a, pool);
        } else if (a.name == "SourceFile") {
            cf.repeatedAttribute |= cf.sourceFile.has_value();
            cf.sourceFile = IndexedUtf8(a, pool);
        }
    }
    // Bytes left after the last attribute make the file Malformed: the input must be exactly one
    // class file.
    if (in.Remaining() != 0)
        throw Failure{ClassFileError::Malformed};
    return cf;
}

} // namespace

// Any Failure thrown while reading becomes result.error and leaves file empty. Other exceptions
// are not caught here.
ClassFileResult ParseClassFile(std::string_view bytes) {
    ClassFileResult result;
    try {
        result.file = Read(bytes);
    } catch (const Failure& f) {
        result.error = f.error;
    }
    return result;
}

} // namespace kf::ejb
