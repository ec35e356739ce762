// Reading class files, their generic signatures, jars and the runtime image's index from
// bytes built here: what a well-formed class describes to, and how each kind of damage
// ends (never past the bytes given).

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kf/ejb/classfile.h"
#include "kf/ejb/classfiledescription.h"
#include "kf/ejb/classsources.h"
#include "kf/ejb/genericsignature.h"
#include "kf/ejb/jarfile.h"
#include "kf/ejb/javapformat.h"
#include "kf/ejb/runtimeimage.h"
#include "testsupport.h"

namespace kf::ejb {
namespace {

// ---------------------------------------------------------------- building class files

void U1(std::string& out, unsigned v) {
    // Keeps only the low byte, so U1(out, 0x1234) appends 0x34. U2 and U4 rely on this when they
    // pass down values that still carry higher bits.
    out += static_cast<char>(v & 0xFF);
}
// Writes big-endian, as class files store numbers. U2(out, 0xCAFE) appends 0xCA and then 0xFE,
// because U1 masks each shifted value to one byte.
void U2(std::string& out, unsigned v) {
    U1(out, v >> 8);
    U1(out, v);
}
// Splits the value into two big-endian halves, high half first, so 0xCAFEBABE becomes CA FE BA BE.
void U4(std::string& out, std::uint32_t v) {
    U2(out, v >> 16);
    U2(out, v & 0xFFFF);
}

// A class file with Utf8 and Class constants only, enough for heads and members.
class ClassBuilder {
public:
    // Appends a constant of tag 1 (Utf8), then a two-byte length and the raw bytes, and returns
    // its pool index. Indices start at 1 and grow by one per entry. The length is the byte size,
    // so the text must fit in 16 bits, and no modified UTF-8 encoding is applied.
    std::uint16_t Utf8(const std::string& text) {
        U1(pool_, 1);
        U2(pool_, static_cast<unsigned>(text.size()));
        pool_ += text;
        return next_++;
    }
    // Adds the name's Utf8 first and then a tag 7 Class constant pointing at it. Each call
    // therefore uses two pool indices and returns the second one.
    std::uint16_t Class(const std::string& name) {
        const std::uint16_t utf8 = Utf8(name);
        U1(pool_, 7);
        U2(pool_, utf8);
        return next_++;
    }
    // One attribute: its name and body.
    std::string Attribute(const std::string& name, const std::string& body) {
        // The attribute name lands in this builder's pool as a side effect. An attribute must be
        // built by the same builder whose Build writes that pool, or its name index points
        // nowhere.
        std::string a;
        U2(a, Utf8(name));
        U4(a, static_cast<std::uint32_t>(body.size()));
        return a + body;
    }
    // A two-byte big-endian pool index: the whole body of a SourceFile or Signature attribute.
    std::string Index(std::uint16_t index) {
        std::string b;
        U2(b, index);
        return b;
    }
    // Appends one field or method record (access, name index, descriptor index, attribute count,
    // attributes) to the matching list. Build writes the counts later.
    void Member(bool method, unsigned access, const std::string& name,
                const std::string& descriptor, const std::vector<std::string>& attributes = {}) {
        std::string& out = method ? methods_ : fields_;
        U2(out, access);
        U2(out, Utf8(name));
        U2(out, Utf8(descriptor));
        U2(out, static_cast<unsigned>(attributes.size()));
        for (const auto& a : attributes)
            out += a;
        // The conditional yields the counter itself, so exactly one of the two counts is
        // incremented.
        ++(method ? methodCount_ : fieldCount_);
    }

    // Adds the this and super Class constants last, after every member and attribute has added its
    // own. Because next_ is written only afterwards, the pool count covers them all. An empty
    // super writes index 0. The minor version and the interface count are always 0.
    std::string Build(unsigned access, const std::string& name, const std::string& super,
                      const std::vector<std::string>& classAttributes = {}, unsigned major = 61) {
        const std::uint16_t self = Class(name);
        const std::uint16_t parent = super.empty() ? 0 : Class(super);
        std::string out;
        U4(out, 0xCAFEBABE);
        U2(out, 0);
        U2(out, major);
        // constant_pool_count is one more than the number of entries, which is exactly what next_
        // holds because it starts at 1.
        U2(out, next_);
        out += pool_;
        U2(out, access);
        U2(out, self);
        U2(out, parent);
        U2(out, 0); // interfaces
        U2(out, fieldCount_);
        out += fields_;
        U2(out, methodCount_);
        out += methods_;
        U2(out, static_cast<unsigned>(classAttributes.size()));
        for (const auto& a : classAttributes)
            out += a;
        return out;
    }

private:
    std::string pool_, fields_, methods_;
    // Pool index 0 is never used by the class file format, so the first entry is 1.
    std::uint16_t next_ = 1;
    unsigned fieldCount_ = 0, methodCount_ = 0;
};

// a.Outer$Inner, nested in a generic class whose variable it throws.
std::string InnerClass(unsigned major = 61) {
    // Builds a public volatile long field; a private int field that the expected text leaves out;
    // a constructor taking the enclosing a.Outer; fail, which has both an Exceptions attribute
    // naming a/Oops and a Signature whose throws clause is the variable E; and a static
    // synchronized pick. The major parameter lets the damage test try versions at and beyond the
    // newest supported.
    ClassBuilder b;
    const std::string sourceFile = b.Attribute("SourceFile", b.Index(b.Utf8("Outer.java")));
    b.Member(false, kAccPublic | kAccVolatile, "count", "J");
    b.Member(false, kAccPrivate, "hidden", "I");
    b.Member(true, kAccPublic, "<init>", "(La/Outer;)V");
    std::string exceptions;
    // Exceptions attribute body: a count of 1, then the Class index of a/Oops.
    U2(exceptions, 1);
    U2(exceptions, b.Class("a/Oops"));
    b.Member(true, kAccPublic, "fail", "()[Ljava/lang/Object;",
             {b.Attribute("Exceptions", exceptions),
              b.Attribute("Signature", b.Index(b.Utf8("()[Ljava/lang/Object;^TE;")))});
    b.Member(true, kAccPublic | kAccStatic | kAccSynchronized, "pick", "([I)V");
    // The class access includes the synchronized bit, but the expected head is plain "public
    // class". So that bit must not print as a modifier on a class.
    return b.Build(kAccPublic | kAccSynchronized, "a/Outer$Inner", "java/lang/Object", {sourceFile},
                   major);
}

// Parses, describes with "\n" line ends, and compares the result with javap's expected text after
// it has passed through ConvertModernJavapFormat.
TEST(ClassFile, DescribedAsJavapsTextIsRewritten) {
    const std::string bytes = InnerClass();
    ClassFileResult parsed = ParseClassFile(bytes);
    ASSERT_TRUE(parsed.file);
    EXPECT_EQ(parsed.file->thisClass, "a/Outer$Inner");
    const auto text = DescribeClassFile(*parsed.file, "\n");
    ASSERT_TRUE(text);
    // What javap prints for the class, rewritten as the javap path does; it cannot ask
    // the enclosing class here, so the variable becomes Throwable.
    const std::string javap = "Compiled from \"Outer.java\"\n"
                              "public class a.Outer$Inner {\n"
                              "  public volatile long count;\n"
                              "    descriptor: J\n"
                              "  public a.Outer$Inner(a.Outer);\n"
                              "    descriptor: (La/Outer;)V\n\n"
                              "  public java.lang.Object[] fail() throws E;\n"
                              "    descriptor: ()[Ljava/lang/Object;\n\n"
                              "  public static synchronized void pick(int[]);\n"
                              "    descriptor: ([I)V\n"
                              "}\n";
    std::string expected = ConvertModernJavapFormat(javap);
    // The one intended difference: the class file records the thrown type itself.
    const std::size_t at = expected.find("java.lang.Throwable");
    ASSERT_NE(at, std::string::npos);
    // 19 is the length of "java.lang.Throwable", so exactly that name is swapped for the type the
    // Exceptions attribute records.
    expected.replace(at, 19, "a.Oops");
    EXPECT_EQ(*text, expected);
}

TEST(ClassFile, DamageEndsCleanly) {
    const std::string bytes = InnerClass();
    // Every cut of the file is an error, never a read past its end.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        ClassFileResult r = ParseClassFile(std::string_view(bytes).substr(0, n));
        EXPECT_FALSE(r.file) << n;
        EXPECT_TRUE(r.error == ClassFileError::Truncated ||
                    r.error == ClassFileError::NotAClassFile)
            << n;
    }
    // One byte after the last attribute is Malformed; trailing bytes are not ignored.
    EXPECT_EQ(ParseClassFile(bytes + "x").error, ClassFileError::Malformed);
    // One past kNewestClassFileMajor is refused as NewerVersion, while exactly that major still
    // parses.
    EXPECT_EQ(ParseClassFile(InnerClass(kNewestClassFileMajor + 1)).error,
              ClassFileError::NewerVersion);
    EXPECT_TRUE(ParseClassFile(InnerClass(kNewestClassFileMajor)).file);

    // A constant pool that claims 65535 entries and holds one.
    std::string huge = bytes.substr(0, 8);
    // Keeps the magic and versions (bytes 0 to 7), writes a count of 0xFFFF, then copies only 20
    // pool bytes from offset 10. The parser must run out of bytes and report Truncated rather than
    // read on.
    U2(huge, 0xFFFF);
    huge += bytes.substr(10, 20);
    EXPECT_EQ(ParseClassFile(huge).error, ClassFileError::Truncated);

    // this_class pointing at a Utf8 instead of a Class, an unknown constant tag.
    ClassBuilder b;
    std::string wrongKind = b.Build(kAccPublic, "a/B", "");
    // The pool is followed by seven two-byte values: access, this, super, interfaces, fields,
    // methods and attributes. So this_class starts 12 bytes from the end, and its low byte is
    // changed from 2 (the Class) to 1.
    const std::size_t thisIndex = wrongKind.size() - 12;
    wrongKind[thisIndex + 1] = 1; // index 1 is the Utf8 "a/B"
    EXPECT_EQ(ParseClassFile(wrongKind).error, ClassFileError::Malformed);
    std::string badTag = InnerClass();
    // Byte 10 is the tag of the first pool entry, after 4 bytes of magic, 4 of versions and 2 of
    // count. 2 is not a constant kind in the class file format.
    badTag[10] = 2;
    EXPECT_EQ(ParseClassFile(badTag).error, ClassFileError::Malformed);
    // Only the last magic byte differs from CAFEBABE, which is enough for NotAClassFile.
    EXPECT_EQ(ParseClassFile("\xCA\xFE\xBA\xBF").error, ClassFileError::NotAClassFile);
}

TEST(ClassFile, LeftToJavapWhereItsTextIsNotRewritten) {
    // A public static initializer and a module: javap prints them in ways the rewriting
    // leaves alone, so the class-file path does not describe them.
    ClassBuilder clinit;
    // A public static initializer is enough for DescribeClassFile to give up and return nothing.
    clinit.Member(true, kAccPublic | kAccStatic, "<clinit>", "()V");
    const std::string clinitBytes = clinit.Build(kAccPublic, "a/B", "java/lang/Object");
    auto parsed = ParseClassFile(clinitBytes);
    ASSERT_TRUE(parsed.file);
    EXPECT_FALSE(DescribeClassFile(*parsed.file, "\n"));
    ClassBuilder module;
    // The module flag with the name module-info and no super, so index 0 is written for the
    // parent.
    const std::string moduleBytes = module.Build(kAccModule, "module-info", "");
    parsed = ParseClassFile(moduleBytes);
    ASSERT_TRUE(parsed.file);
    EXPECT_FALSE(DescribeClassFile(*parsed.file, "\n"));
    // An interface without public members keeps javap's own head.
    ClassBuilder empty;
    const std::string emptyBytes =
        empty.Build(kAccPublic | kAccInterface | kAccAbstract, "a/I", "java/lang/Object");
    parsed = ParseClassFile(emptyBytes);
    ASSERT_TRUE(parsed.file);
    // The head keeps javap's interface form, and the given line end is used after both lines.
    EXPECT_EQ(DescribeClassFile(*parsed.file, "\r\n"), "public interface a.I {\r\n}\r\n");
}

// ---------------------------------------------------------------- signatures

TEST(GenericSignature, ErasedAsJavapsTextErases) {
    // K has an empty class bound and the interface bound Comparable. V is bounded by K. W has the
    // class bound Object and then Serializable, and firstBound skips Object. a/Outer<TK;>.Inner
    // joins as a.Outer$Inner, while La/B.C; without arguments keeps its dot.
    auto cs = ParseClassSignature("<K::Ljava/lang/Comparable<TK;>;V:TK;W:Ljava/lang/Object;"
                                  ":Ljava/io/Serializable;>La/Outer<TK;>.Inner<[TV;>;"
                                  "Ljava/util/Map$Entry<TK;*>;La/B.C;");
    ASSERT_TRUE(cs);
    ASSERT_EQ(cs->variables.size(), 3u);
    EXPECT_EQ(cs->variables[0].firstBound, "java.lang.Comparable");
    EXPECT_EQ(cs->variables[1].firstBound, "K");
    EXPECT_EQ(cs->variables[2].firstBound, "java.io.Serializable"); // Object is not printed
    EXPECT_EQ(cs->superclass, "a.Outer$Inner");
    EXPECT_EQ(cs->interfaces, (std::vector<std::string>{"java.util.Map$Entry", "a.B.C"}));
    // True because at least one type in the signature carries type arguments.
    EXPECT_TRUE(cs->typeArguments);
    // Object as the superclass leaves superclass empty, and with no arguments anywhere
    // typeArguments is false.
    cs = ParseClassSignature("Ljava/lang/Object;La/I;");
    ASSERT_TRUE(cs);
    EXPECT_FALSE(cs->superclass);
    EXPECT_FALSE(cs->typeArguments);

    auto ms = ParseMethodSignature("<T:Ljava/lang/Exception;>([TT;I)V^TT;^Ljava/io/IOException;");
    ASSERT_TRUE(ms);
    // ^TT; contributes the bare variable name T, and ^L...; contributes the dotted class name.
    EXPECT_EQ(ms->throwsList, (std::vector<std::string>{"T", "java.io.IOException"}));

    for (const char* bad :
         {"", "<>Ljava/lang/Object;", "La/B", "La/B<>;", "<T:[I>La/B;", "La/B;X", "La/B<+>;"})
        EXPECT_FALSE(ParseClassSignature(bad)) << bad;
    // Refused in order: no result, an unclosed list, a primitive thrown type, trailing text, and a
    // void parameter.
    for (const char* bad : {"()", "(I", "()V^I", "()VV", "(V)V"})
        EXPECT_FALSE(ParseMethodSignature(bad)) << bad;
    // Nesting deep enough to exhaust a stack without a limit.
    std::string deep;
    // 100000 nested levels of "La/B<" must be refused rather than recursed into until the stack
    // runs out.
    for (int k = 0; k < 100000; ++k)
        deep += "La/B<";
    deep += "La/B;";
    for (int k = 0; k < 100000; ++k)
        deep += ">;";
    EXPECT_FALSE(ParseClassSignature(deep));
}

// ---------------------------------------------------------------- jars

struct ZipEntry {
    std::string name;
    std::string content;
    // True stores the entry as raw deflate (method 8); false stores the bytes as they are (method
    // 0).
    bool deflate = false;
};

// Writes each local header followed by its data, then the central directory and an end record, all
// little-endian. Flags, times, extra fields and comments are always zero, and there are no data
// descriptors.
std::string Zip(const std::vector<ZipEntry>& entries) {
    std::string out, directory;
    for (const ZipEntry& e : entries) {
        std::string stored = e.content;
        if (e.deflate) {
            // compressBound plus 64 bytes of margin, so one deflate call with Z_FINISH can finish;
            // stored is then cut to total_out.
            stored.assign(compressBound(static_cast<uLong>(e.content.size())) + 64, '\0');
            z_stream z{};
            // Negative window bits produce raw deflate, with no zlib header or trailer, which zip
            // method 8 expects.
            deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(e.content.data()));
            z.avail_in = static_cast<uInt>(e.content.size());
            z.next_out = reinterpret_cast<Bytef*>(stored.data());
            z.avail_out = static_cast<uInt>(stored.size());
            deflate(&z, Z_FINISH);
            stored.resize(z.total_out);
            deflateEnd(&z);
        }
        // The CRC covers the uncompressed content, as zip requires. The damaged-entry test depends
        // on that check.
        const auto crc =
            static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(e.content.data()),
                                             static_cast<uInt>(e.content.size())));
        auto le16 = [](std::string& s, unsigned v) {
            s += static_cast<char>(v & 0xFF);
            s += static_cast<char>((v >> 8) & 0xFF);
        };
        auto le32 = [&](std::string& s, std::uint32_t v) {
            le16(s, v & 0xFFFF);
            le16(s, v >> 16);
        };
        // The offset of this local header, which the central directory's entry records.
        const auto offset = static_cast<std::uint32_t>(out.size());
        le32(out, 0x04034b50);
        // Local header fields: version 20, flags 0, method, time and date 0, CRC, compressed size,
        // original size, name length, and extra length 0.
        le16(out, 20);
        le16(out, 0);
        le16(out, e.deflate ? 8 : 0);
        le32(out, 0);
        le32(out, crc);
        le32(out, static_cast<std::uint32_t>(stored.size()));
        le32(out, static_cast<std::uint32_t>(e.content.size()));
        le16(out, static_cast<unsigned>(e.name.size()));
        le16(out, 0);
        out += e.name + stored;
        le32(directory, 0x02014b50);
        // Central directory fields: made-by 20, needed 20, flags, method, time and date, CRC, both
        // sizes, name length, extra, comment, disk, internal attributes 0, external attributes 0,
        // then the local header offset.
        le16(directory, 20);
        le16(directory, 20);
        le16(directory, 0);
        le16(directory, e.deflate ? 8 : 0);
        le32(directory, 0);
        le32(directory, crc);
        le32(directory, static_cast<std::uint32_t>(stored.size()));
        le32(directory, static_cast<std::uint32_t>(e.content.size()));
        le16(directory, static_cast<unsigned>(e.name.size()));
        le16(directory, 0);
        le16(directory, 0);
        le16(directory, 0);
        le16(directory, 0);
        le32(directory, 0);
        le32(directory, offset);
        directory += e.name;
    }
    const auto directoryOffset = static_cast<std::uint32_t>(out.size());
    out += directory;
    std::string end;
    // The end record is 22 bytes: signature, two disk numbers, two entry counts, directory size,
    // directory offset and comment length 0. The directory size sits at bytes 12 to 15 and the
    // offset at bytes 16 to 19.
    auto le16 = [&](unsigned v) {
        end += static_cast<char>(v & 0xFF);
        end += static_cast<char>((v >> 8) & 0xFF);
    };
    // Written as two halves, the signature comes out as the bytes "PK\5\6".
    le16(0x4b50);
    le16(0x0605);
    le16(0);
    le16(0);
    le16(static_cast<unsigned>(entries.size()));
    le16(static_cast<unsigned>(entries.size()));
    le16(directory.size() & 0xFFFF);
    le16(static_cast<unsigned>(directory.size() >> 16));
    le16(directoryOffset & 0xFFFF);
    le16(directoryOffset >> 16);
    le16(0);
    return out + end;
}

TEST(JarFile, ReadsStoredAndDeflatedEntriesAndRefusesTraversal) {
    const std::string classBytes = InnerClass();
    // The manifest's continuation line begins with a space that is dropped, so it adds three.jar.
    // The Class-Path under the "Name: x" section is not part of the main attributes. two%20b.jar
    // is kept undecoded.
    const std::string zip = Zip({{"a/Outer$Inner.class", classBytes, true},
                                 {"a/Plain.class", "plain", false},
                                 {"../evil/a/Outer$Inner.class", "evil", false},
                                 {"META-INF/MANIFEST.MF",
                                  "Manifest-Version: 1.0\r\nClass-Path: lib/one.jar two%20b.jar\r\n"
                                  "  three.jar\r\n\r\nName: x\r\nClass-Path: no.jar\r\n",
                                  true}});
    auto jar = JarFile::Open(std::make_unique<MemorySource>(zip));
    ASSERT_TRUE(jar);
    EntryResult r = jar->Read("a/Outer$Inner.class");
    EXPECT_EQ(r.status, EntryLookup::Found);
    EXPECT_EQ(r.bytes, classBytes);
    EXPECT_EQ(jar->Read("a/Plain.class").bytes, "plain");
    EXPECT_EQ(jar->Read("a/Missing.class").status, EntryLookup::Absent);
    // The traversal entry is in the archive but reads as Absent, and RefusedNames counts it once.
    EXPECT_EQ(jar->Read("../evil/a/Outer$Inner.class").status, EntryLookup::Absent);
    EXPECT_EQ(jar->RefusedNames(), 1u);
    EXPECT_EQ(jar->ManifestClassPath(),
              (std::vector<std::string>{"lib/one.jar", "two%20b.jar", "three.jar"}));

    // Refused: parent steps with either separator, absolute paths, and a drive prefix.
    for (const char* name : {"../x", "/x", "a/../../x", "a\\..\\x", "C:x", "..\\x"})
        EXPECT_TRUE(IsTraversalName(name)) << name;
    // Dots inside names, a lone "...", and hidden names are accepted.
    for (const char* name : {"a/b.class", "a..b/c", "...", "a/.hidden"})
        EXPECT_FALSE(IsTraversalName(name)) << name;

    // A damaged entry is unreadable, not wrong: its check sum no longer matches.
    std::string damaged = zip;
    // Changes one byte of the stored content. The sizes still match, but the CRC no longer does,
    // so the entry is Unreadable.
    damaged[damaged.find("plain")] = 'P';
    jar = JarFile::Open(std::make_unique<MemorySource>(damaged));
    ASSERT_TRUE(jar);
    EXPECT_EQ(jar->Read("a/Plain.class").status, EntryLookup::Unreadable);
    // A cut archive has no end record; a cut central directory is refused.
    for (std::size_t n = 0; n < zip.size(); n += 7)
        JarFile::Open(std::make_unique<MemorySource>(std::string_view(zip).substr(0, n)));
    // One byte short of the 22-byte end record, so there is no whole end record to find.
    EXPECT_FALSE(JarFile::Open(std::make_unique<MemorySource>(zip.substr(0, zip.size() - 1))));
}

// A zip behind a header (a jmod's "JM" 1 0, a launcher in front of a jar) is read with its
// offsets counted from the zip's own start; its entries keep their stored names, so a jmod's
// classes/a/B.class is no class a/B, as javap finds it on a class path.
TEST(JarFile, ReadsAZipBehindAHeader) {
    const std::string zip = Zip({{"classes/a/B.class", "module class", true},
                                 {"classes/module-info.class", "info", false}});
    // A 4-byte jmod header and 300 filler bytes both shift the zip. Its recorded offsets are
    // counted from the zip's own start, so the reader must allow for the shift.
    for (const std::string& header : {std::string("JM\x01\x00", 4), std::string(300, '#')}) {
        const std::string file = header + zip;
        auto jar = JarFile::Open(std::make_unique<MemorySource>(file));
        ASSERT_TRUE(jar);
        EXPECT_EQ(jar->Read("classes/a/B.class").bytes, "module class");
        EXPECT_EQ(jar->Read("classes/module-info.class").bytes, "info");
        // Entry names keep their classes/ prefix, so a/B.class is absent.
        EXPECT_EQ(jar->Read("a/B.class").status, EntryLookup::Absent);
    }
    // The end record's offsets must fit the bytes before it: a directory said to start past
    // its own position, or to be larger than what precedes the end record, is refused.
    const std::size_t endAt = zip.size() - 22;
    // Bytes 16 to 19 of the end record hold the directory offset. endAt claims the directory
    // starts at the end record itself, and 0xFFFFFFF0 lies far past the data.
    for (std::uint32_t offset : {static_cast<std::uint32_t>(endAt), 0xFFFFFFF0u}) {
        std::string bad = zip;
        for (int k = 0; k < 4; ++k)
            bad[endAt + 16 + k] = static_cast<char>((offset >> (8 * k)) & 0xFF);
        EXPECT_FALSE(JarFile::Open(std::make_unique<MemorySource>(bad))) << offset;
    }
    std::string bad = zip;
    // Byte 15 is the high byte of the directory size, so the size grows past 0x7F000000, more than
    // everything before the end record.
    bad[endAt + 15] = '\x7F'; // directory size
    EXPECT_FALSE(JarFile::Open(std::make_unique<MemorySource>(bad)));
    // A zip64 locator before the end record, whose fields still hold: read from the start.
    std::string zip64 = zip;
    // Inserts 20 bytes, a "PK\6\7" signature and zeros, after the directory. The directory no
    // longer ends where the end record begins, yet its recorded offset and size still point at it.
    zip64.insert(endAt, std::string("PK\x06\x07", 4) + std::string(16, '\0'));
    auto jar = JarFile::Open(std::make_unique<MemorySource>(zip64));
    ASSERT_TRUE(jar);
    EXPECT_EQ(jar->Read("classes/a/B.class").bytes, "module class");

    test::ScopedWorkingDirectory dir;
    std::filesystem::create_directories("later/a");
    test::WriteBytes("later/a/B.class", "from the folder");
    test::WriteBytes("x.jmod", std::string("JM\x01\x00", 4) + zip);
    // A jmod on the class path is searched like a jar, so a.B becomes a/B.class. That is found
    // only in the later folder.
    ClassSources sources(nullptr, "x.jmod:later", ':');
    EXPECT_EQ(sources.Find("a.B").bytes, "from the folder");
    ClassSources alone(nullptr, "x.jmod", ':');
    EXPECT_EQ(alone.Find("a.B").status, ClassLookup::Absent);
    // The prefixed name reaches the jmod entry, since the dots map to classes/a/B.class.
    EXPECT_EQ(alone.Find("classes.a.B").bytes, "module class");
}

TEST(ClassSources, ClassPathInJavapsOrder) {
    test::ScopedWorkingDirectory dir;
    std::filesystem::create_directories("inner dir/a");
    std::filesystem::create_directories("later/a");
    test::WriteBytes("inner dir/a/B$C.class", "from the manifest's folder");
    test::WriteBytes("inner dir/a/D.class", "shadowed");
    test::WriteBytes("later/a/E.class", "after a broken archive");
    test::WriteBytes("outer.jar",
                     Zip({{"META-INF/MANIFEST.MF", "Class-Path: inner%20dir/ gone.jar\n", false},
                          {"a/D.class", "from the jar", true}}));
    test::WriteBytes("broken.jar", "no zip at all");
    // The trailing ':' leaves an empty element. The manifest adds "inner dir/" with %20 decoded,
    // and gone.jar, which does not exist.
    ClassSources sources(nullptr, "outer.jar:later:", ':');
    // a.B.C is a/B/C.class nowhere, then a/B$C.class in the folder the manifest names.
    ClassBytes found = sources.Find("a.B.C");
    EXPECT_EQ(found.status, ClassLookup::Found);
    EXPECT_EQ(found.bytes, "from the manifest's folder");
    // The jar's own entry wins over the same class in the folder its manifest lists, so the
    // manifest's entries come after the jar.
    EXPECT_EQ(sources.Find("a.D").bytes, "from the jar");
    EXPECT_EQ(sources.Find("a.E").bytes, "after a broken archive");
    EXPECT_EQ(sources.Find("a.F").status, ClassLookup::Absent);
    // Past an archive that cannot be read, nothing is known for sure: javap decides.
    ClassSources broken(nullptr, "broken.jar:later", ':');
    // broken.jar is not a zip. Even though later holds a/E.class, the answer is Unreadable rather
    // than Found.
    EXPECT_EQ(broken.Find("a.E").status, ClassLookup::Unreadable);

    for (const char* name : {"a.B", "B", "_x.$y.Z1"})
        EXPECT_TRUE(IsJavaBinaryName(name)) << name;
    // Refused: empty names, empty segments, a leading digit, '-', and path characters.
    for (const char* name : {"", "a..b", ".a", "a.", "1a", "a-b", "a.b.class/x"})
        EXPECT_FALSE(IsJavaBinaryName(name)) << name;
}

// ---------------------------------------------------------------- runtime image

TEST(RuntimeImageIndex, RefusesWhatIsNoWholeIndex) {
    std::string header;
    auto le32 = [&](std::uint32_t v) {
        for (int k = 0; k < 4; ++k)
            header += static_cast<char>((v >> (8 * k)) & 0xFF);
    };
    le32(0xCAFEDADA);
    le32(0x00010000);
    le32(0);
    le32(1);
    le32(1); // one slot
    le32(2); // locations
    le32(1); // strings
    // 8 bytes for the single slot's tables, then 2 bytes of locations and 1 of strings. The header
    // alone is enough to compute the size.
    const std::size_t size = RuntimeImageIndex::kHeaderSize + 8 + 2 + 1;
    EXPECT_EQ(RuntimeImageIndex::IndexSize(header), size);
    // Only the header is present, so the index is shorter than IndexSize and Parse refuses it.
    EXPECT_FALSE(RuntimeImageIndex::Parse(header)); // the tables are missing
    std::string index = header + std::string(8, '\0') + std::string(3, '\0');
    auto parsed = RuntimeImageIndex::Parse(index);
    ASSERT_TRUE(parsed);
    // With all tables zero, Find must report nothing.
    EXPECT_FALSE(parsed->Find("/java.base/java/lang/Object.class")); // an empty slot
    // The slot points at a location whose attributes run past the table.
    index[RuntimeImageIndex::kHeaderSize] = static_cast<char>(0xFF);
    index[RuntimeImageIndex::kHeaderSize + 1] = static_cast<char>(0xFF);
    index[RuntimeImageIndex::kHeaderSize + 2] = static_cast<char>(0xFF);
    index[RuntimeImageIndex::kHeaderSize + 3] = static_cast<char>(0xFF);
    index[RuntimeImageIndex::kHeaderSize + 8] = static_cast<char>(0x0F);
    parsed = RuntimeImageIndex::Parse(index);
    ASSERT_TRUE(parsed);
    EXPECT_FALSE(parsed->Find("/a"));
    // In little-endian order, byte 3 is the top byte of the magic, so the magic no longer matches
    // and IndexSize gives nothing.
    header[3] = 0;
    EXPECT_FALSE(RuntimeImageIndex::IndexSize(header));
}

// Zip-compressed resources, layer on layer; any other decompressor is left to javap.
TEST(RuntimeImageIndex, InflatesZipCompressedResources) {
    std::string index;
    auto le32 = [](std::string& out, std::uint32_t v) {
        for (int k = 0; k < 4; ++k)
            out += static_cast<char>((v >> (8 * k)) & 0xFF);
    };
    // Offset 1 of the string table is "zip" and offset 5 is "compact-cp". A layer's decompressor
    // value picks one of them.
    const std::string strings = std::string("\0zip\0compact-cp\0", 16);
    for (std::uint32_t v : {0xCAFEDADAu, 0x00010000u, 0u, 0u, 1u, 1u})
        le32(index, v);
    le32(index, static_cast<std::uint32_t>(strings.size()));
    // 8 zero bytes for the slot, 1 for the location, then the strings.
    index += std::string(8, '\0') + std::string(1, '\0') + strings;
    auto parsed = RuntimeImageIndex::Parse(index);
    ASSERT_TRUE(parsed);

    // A layer is a 0xCAFEFAFA header with the packed size, the original size and the
    // decompressor's string offset, each followed by zero fields, then the zlib-format output of
    // compress.
    auto layer = [&](const std::string& content, std::uint32_t decompressor) {
        uLongf size = compressBound(static_cast<uLong>(content.size()));
        std::string packed(size, '\0');
        compress(reinterpret_cast<Bytef*>(packed.data()), &size,
                 reinterpret_cast<const Bytef*>(content.data()),
                 static_cast<uLong>(content.size()));
        packed.resize(size);
        std::string out;
        le32(out, 0xCAFEFAFA);
        le32(out, static_cast<std::uint32_t>(packed.size()));
        le32(out, 0);
        le32(out, static_cast<std::uint32_t>(content.size()));
        le32(out, 0);
        le32(out, decompressor);
        le32(out, 0);
        out += '\1';
        return out + packed;
    };
    const std::string classBytes = InnerClass();
    EXPECT_EQ(DecompressImageResource(layer(classBytes, 1), *parsed, classBytes.size()),
              classBytes);
    // The outer layer's content is the whole inner layer. Inflating repeats until no layer header
    // is left.
    EXPECT_EQ(DecompressImageResource(layer(layer(classBytes, 1), 1), *parsed, classBytes.size()),
              classBytes);
    // Offset 5 names compact-cp, which is not inflated here.
    EXPECT_FALSE(DecompressImageResource(layer(classBytes, 5), *parsed, classBytes.size()));
    // An expected size that differs by one from the real size is refused.
    EXPECT_FALSE(DecompressImageResource(layer(classBytes, 1), *parsed, classBytes.size() + 1));
    std::string cut = layer(classBytes, 1);
    // Drops the zlib stream's 4-byte Adler-32 trailer, leaving the stream incomplete.
    cut.resize(cut.size() - 4);
    EXPECT_FALSE(DecompressImageResource(cut, *parsed, classBytes.size()));
}

} // namespace
} // namespace kf::ejb
