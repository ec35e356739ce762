// Bad input and failing output: a message naming file and line, exit 1, and the output
// folder as it was.

#include <gtest/gtest.h>

#include "testsupport.h"

namespace kf::wsdl::test {
namespace {

// One rpc/encoded operation; the markers are replaced per case.
constexpr const char* kTemplate = R"(<?xml version="1.0"?>
<definitions targetNamespace="urn:t" xmlns="http://schemas.xmlsoap.org/wsdl/"
    xmlns:soap="http://schemas.xmlsoap.org/wsdl/soap/"
    xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:tns="urn:t">
  <types><xsd:schema targetNamespace="urn:t">IMPORTS
    <xsd:complexType name="T"><xsd:sequence>CONTENT</xsd:sequence></xsd:complexType>
  </xsd:schema></types>
  <message name="in"><part name="p" type="PARTTYPE"/></message>
  <message name="out"><part name="r" type="xsd:string"/></message>
  <portType name="P"><operation name="op"><input message="tns:in"/><output message="tns:out"/></operation></portType>
  <binding name="B" type="tns:P"><soap:binding style="rpc"/>
    <operation name="op"><soap:operation soapAction="ACTION"/>
      <input><soap:body use="encoded" namespace="NAMESPACE"/></input>
      <output><soap:body use="encoded" namespace="urn:t"/></output></operation></binding>
  <service name="S"><port name="Port" binding="tns:B"><soap:address location="http://localhost/x"/></port></service>
</definitions>
)";

// emplace keeps keys the caller already set, so given values win and the defaults fill the rest.
// Each marker is replaced at its first occurrence, in the map's alphabetical order, so a value
// holding a later marker's text would be hit instead. A key found nowhere makes find return npos
// and replace throw std::out_of_range. With no replacements the result is the WSDL the Output
// tests convert successfully.
std::string Wsdl(std::map<std::string, std::string> replace) {
    std::string text = kTemplate;
    replace.emplace("IMPORTS", "");
    replace.emplace("CONTENT", "<xsd:element name=\"a\" type=\"xsd:string\"/>");
    replace.emplace("PARTTYPE", "tns:T");
    replace.emplace("ACTION", "urn:t#op");
    replace.emplace("NAMESPACE", "urn:t");
    for (const auto& [marker, value] : replace)
        text.replace(text.find(marker), marker.size(), value);
    return text;
}

std::string Schema(const std::string& body) {
    return "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
           "targetNamespace=\"urn:t\">" +
           body + "</xsd:schema>";
}

// One failing run: files fills the MemorySource, options go before -o and the file name, and
// message need only occur somewhere in standard error, so a fragment suffices.
struct ErrorCase {
    const char* name;
    std::map<std::string, std::string> files; // main.wsdl first
    std::vector<std::string> options;
    const char* message; // a line of standard error
};

// Lets googletest show a case by its name in failure output instead of its fields.
void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.name;
}

class Errors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(Errors, AreToldByFileAndLineAndWriteNothing) {
    const ErrorCase& c = GetParam();
    MemorySource source;
    source.files = c.files;
    const auto folder = FreshFolder(std::string("error_") + c.name);
    // The temporary stream writes and closes by the end of the statement, so keep.srx exists
    // before the run; the last check shows a failing run neither adds, removes nor changes a file.
    std::ofstream(folder / "keep.srx") << "old";
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"-o", folder.string(), "main.wsdl"});
    FileOperations files;
    const RunResult run = RunWsdlproxy(args, "wsdlproxy", source, files);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(FolderContents(folder), (std::map<std::string, std::string>{{"keep.srx", "old"}}));
}

// Nested(2) gives two annotations, one inside the other; Nested(300) passes the 256-level limit on
// its own, before the definitions, types, schema, complexType and sequence around CONTENT are
// counted.
std::string Nested(int depth) {
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
        open += "<xsd:annotation>";
        close += "</xsd:annotation>";
    }
    return open + close;
}

// Each attribute carries its own leading space so the text can follow an element name directly;
// with the name attribute, Attributes(10000) puts 10001 attributes on one element, one past the
// limit.
std::string Attributes(int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += " x" + std::to_string(i) + "=\"\"";
    return out;
}

std::map<std::string, std::string> IncludeChain(int length) {
    std::map<std::string, std::string> files{
        {"main.wsdl", Wsdl({{"IMPORTS", "<xsd:include schemaLocation=\"s1.xsd\"/>"}})}};
    for (int i = 1; i <= length; ++i)
        files["s" + std::to_string(i) + ".xsd"] = Schema(
            i < length ? "<xsd:include schemaLocation=\"s" + std::to_string(i + 1) + ".xsd\"/>"
                       : "");
    return files;
}

INSTANTIATE_TEST_SUITE_P(
    Wsdlproxy, Errors,
    ::testing::Values(
        ErrorCase{"doctype",
                  {{"main.wsdl", "<?xml version=\"1.0\"?>\n<!DOCTYPE d [<!ENTITY e \"x\">]>\n"
                                 "<definitions/>"}},
                  {},
                  "main.wsdl:2: error: a document type declaration (DOCTYPE) is not allowed"},
        ErrorCase{"entity",
                  {{"main.wsdl", "<?xml version=\"1.0\"?>\n<definitions>\n&ext;</definitions>"}},
                  {},
                  "main.wsdl:3: error: not well-formed XML"},
        ErrorCase{"truncated",
                  {{"main.wsdl", Wsdl({}).substr(0, 400)}},
                  {},
                  "main.wsdl:7: error: not well-formed XML"},
        ErrorCase{"not_wsdl", {{"main.wsdl", "<root/>"}}, {}, "main.wsdl:1: error: not a WSDL 1.1"},
        ErrorCase{"wsdl20",
                  {{"main.wsdl", "<description xmlns=\"http://www.w3.org/ns/wsdl\"/>"}},
                  {},
                  "main.wsdl:1: error: WSDL 2.0 is not supported"},
        ErrorCase{"unresolved_type",
                  {{"main.wsdl", Wsdl({{"PARTTYPE", "tns:Missing"}})}},
                  {},
                  "main.wsdl:8: error: unresolved type reference {urn:t}Missing"},
        ErrorCase{"undeclared_prefix",
                  {{"main.wsdl", Wsdl({{"PARTTYPE", "nope:T"}})}},
                  {},
                  "main.wsdl:8: error: the prefix nope of nope:T is not declared"},
        ErrorCase{
            "remote_import",
            {{"main.wsdl", Wsdl({{"IMPORTS", "\n<xsd:import namespace=\"urn:x\" "
                                             "schemaLocation=\"http://example.com/x.xsd\"/>"}})}},
            {},
            "main.wsdl:6: error: remote imports are not supported: http://example.com/x.xsd"},
        ErrorCase{"missing_import",
                  {{"main.wsdl", Wsdl({{"IMPORTS", "<xsd:include schemaLocation=\"no.xsd\"/>"}})}},
                  {},
                  "main.wsdl:5: error: no.xsd cannot be read: does not exist"},
        ErrorCase{"cycle",
                  {{"main.wsdl", Wsdl({{"IMPORTS", "<xsd:include schemaLocation=\"a.xsd\"/>"}})},
                   {"a.xsd", Schema("<xsd:include schemaLocation=\"sub/b.xsd\"/>")},
                   {"sub/b.xsd", Schema("\n<xsd:include schemaLocation=\"../a.xsd\"/>")}},
                  {},
                  "sub/b.xsd:2: error: import cycle: ../a.xsd is already being read"},
        ErrorCase{"redefine",
                  {{"main.wsdl", Wsdl({{"IMPORTS", "<xsd:redefine schemaLocation=\"a.xsd\"/>"}})}},
                  {},
                  "main.wsdl:5: error: xsd:redefine is not supported"},
        ErrorCase{
            "too_large",
            {{"main.wsdl", Wsdl({{"CONTENT", "<!--" + std::string(33u << 20, 'x') + "-->"}})}},
            {},
            "main.wsdl:1: error: the document is larger than 32 MB"},
        ErrorCase{"too_deep",
                  {{"main.wsdl", Wsdl({{"CONTENT", Nested(300)}})}},
                  {},
                  "main.wsdl:6: error: elements are nested more than 256 levels deep"},
        ErrorCase{"too_many_attributes",
                  {{"main.wsdl",
                    Wsdl({{"CONTENT", "<xsd:element name=\"a\"" + Attributes(10000) + "/>"}})}},
                  {},
                  "main.wsdl:6: error: an element has more than 10000 attributes"},
        ErrorCase{"too_many_documents",
                  IncludeChain(256),
                  {},
                  "s255.xsd:1: error: more than 256 documents"},
        ErrorCase{"strict_choice",
                  {{"main.wsdl", Wsdl({{"CONTENT", "<xsd:choice><xsd:element name=\"a\" "
                                                   "type=\"xsd:int\"/></xsd:choice>"}})}},
                  {"--strict"},
                  "main.wsdl:6: error: unsupported: xsd:choice"},
        ErrorCase{"nothing_left",
                  {{"main.wsdl", Wsdl({{"CONTENT", "<xsd:any/>"}})}},
                  {},
                  "main.wsdl:15: error: port Port has no operation the extension can call"},
        ErrorCase{"at_in_namespace",
                  {{"main.wsdl", Wsdl({{"NAMESPACE", "urn:a@b"}})}},
                  {},
                  "main.wsdl:13: error: the namespace urn:a@b holds \"@\" or \"*\""},
        ErrorCase{"quote_in_action",
                  {{"main.wsdl", Wsdl({{"ACTION", "urn:&quot;op&quot;"}})}},
                  {},
                  "main.wsdl:10: error: the SOAP action urn:\"op\" holds a quotation mark"},
        ErrorCase{"non_ascii_field",
                  {{"main.wsdl", Wsdl({{"CONTENT", "<xsd:element name=\"gr\xC3\xB6\xC3\x9F"
                                                   "e\" type=\"xsd:int\"/>"}})}},
                  {},
                  "no script field can carry"},
        ErrorCase{"no_such_service",
                  {{"main.wsdl", Wsdl({})}},
                  {"-s", "Other"},
                  "main.wsdl: error: no service named Other"}),
    [](const auto& info) { return std::string(info.param.name); });

// Without --strict the xsd:choice that strict_choice rejects only drops op: the run succeeds with
// exactly one warning line, and Port.srx keeps a second operation ok, which uses message out both
// ways and so needs no T.
TEST(Unsupported, IsAWarningThatLeavesTheOperationOut) {
    MemorySource source;
    std::string wsdl = Wsdl({{"CONTENT", "<xsd:choice><xsd:element name=\"a\" "
                                         "type=\"xsd:int\"/></xsd:choice>"}});
    // A second operation that stays.
    wsdl.replace(wsdl.find("</portType>"), 0,
                 "<operation name=\"ok\"><input message=\"tns:out\"/>"
                 "<output message=\"tns:out\"/></operation>");
    wsdl.replace(wsdl.find("</binding>"), 0,
                 "<operation name=\"ok\"><input><soap:body use=\"encoded\" namespace=\"urn:t\"/>"
                 "</input><output><soap:body use=\"encoded\" namespace=\"urn:t\"/></output>"
                 "</operation>");
    source.files["main.wsdl"] = wsdl;
    const auto folder = FreshFolder("unsupported_warning");
    FileOperations files;
    const RunResult run =
        RunWsdlproxy({"-o", folder.string(), "main.wsdl"}, "wsdlproxy", source, files);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "main.wsdl:6: warning: unsupported: xsd:choice (operation op left out)\n");
    const auto written = FolderContents(folder);
    ASSERT_EQ(written.count("Port.srx"), 1u);
    // ok( does not contain op(, so this only catches op itself left in.
    EXPECT_EQ(written.at("Port.srx").find("op("), std::string::npos);
    EXPECT_NE(written.at("Port.srx").find("\"ok([in, out] xsd:string r)@urn:t@\""),
              std::string::npos);
}

// Fails the n-th rename (counting from 1).
class FailingRename final : public FileOperations {
public:
    explicit FailingRename(int n) : n_(n) {}
    bool Rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        // Counts every call, the failing one too; at the n-th the short-circuit returns false
        // before the base class moves anything, and later calls pass through.
        return ++count_ != n_ && FileOperations::Rename(from, to);
    }

private:
    int n_;
    int count_ = 0;
};

TEST(Output, AFailingRenameLeavesTheFolderAsItWas) {
    MemorySource source;
    source.files["main.wsdl"] = Wsdl({});
    // Renames: only Port.srx's, which replaces a file (1 away, 2 in); T.srs and the list are
    // new and written in place.
    for (int failing = 1; failing <= 2; ++failing) {
        const auto folder = FreshFolder("rename_" + std::to_string(failing));
        std::ofstream(folder / "Port.srx") << "old proxy";
        // With failing 2 the old Port.srx has already been moved aside, so the expected folder
        // shows that move undone as well.
        FailingRename files(failing);
        const RunResult run =
            RunWsdlproxy({"-o", folder.string(), "main.wsdl"}, "wsdlproxy", source, files);
        EXPECT_EQ(run.exitCode, 1) << failing;
        EXPECT_NE(run.err.find("cannot be put in place"), std::string::npos) << run.err;
        EXPECT_EQ(FolderContents(folder),
                  (std::map<std::string, std::string>{{"Port.srx", "old proxy"}}))
            << failing;
    }
    // And with nothing failing, the old proxy is replaced and no old copy stays.
    const auto folder = FreshFolder("rename_none");
    std::ofstream(folder / "Port.srx") << "old proxy";
    FileOperations files;
    EXPECT_EQ(
        RunWsdlproxy({"-o", folder.string(), "main.wsdl"}, "wsdlproxy", source, files).exitCode, 0);
    const auto written = FolderContents(folder);
    // Port.srx, T.srs and the list; anything left over would raise the count.
    EXPECT_EQ(written.size(), 3u);
    EXPECT_NE(written.at("Port.srx"), "old proxy");
}

// A folder that takes no new file: the second file written, new or replacing, cannot be.
class FailingWrite final : public FileOperations {
public:
    // At the second call the short-circuit returns false before the base class writes anything.
    bool Write(const std::filesystem::path& file, const std::string& bytes) override {
        return ++count_ != 2 && FileOperations::Write(file, bytes);
    }
    bool WriteNew(const std::filesystem::path& file, const std::string& bytes) override {
        return ++count_ != 2 && FileOperations::WriteNew(file, bytes);
    }

private:
    // Shared by Write and WriteNew, so the second write of either kind fails, whatever order the
    // run uses.
    int count_ = 0;
};

// A folder whose listing misses a file, as if it had been made after the listing.
class LateFile final : public FileOperations {
public:
    // An empty listing makes the run take every output, Port.srx included, for new.
    std::vector<std::filesystem::path> List(const std::filesystem::path&) override { return {}; }
};

TEST(Output, AFailingWriteLeavesTheFolderAsItWas) {
    MemorySource source;
    source.files["main.wsdl"] = Wsdl({});
    const auto folder = FreshFolder("write");
    std::ofstream(folder / "Port.srx") << "old proxy";
    FailingWrite files;
    const RunResult run =
        RunWsdlproxy({"-o", folder.string(), "main.wsdl"}, "wsdlproxy", source, files);
    EXPECT_EQ(run.exitCode, 1);
    // The second write is Port.srx's, so whatever the first write made has to be gone by the end
    // for the folder to match.
    EXPECT_NE(run.err.find("Port.srx: error: cannot be written"), std::string::npos) << run.err;
    EXPECT_EQ(FolderContents(folder),
              (std::map<std::string, std::string>{{"Port.srx", "old proxy"}}));
}

TEST(Output, AFileMadeAfterTheListingIsNeverWrittenOver) {
    MemorySource source;
    source.files["main.wsdl"] = Wsdl({});
    const auto folder = FreshFolder("late");
    std::ofstream(folder / "Port.srx") << "someone else's proxy";
    LateFile files;
    const RunResult run =
        RunWsdlproxy({"-o", folder.string(), "main.wsdl"}, "wsdlproxy", source, files);
    EXPECT_EQ(run.exitCode, 1);
    // Port.srx exists but was not listed, so the run takes it for new; the error and the untouched
    // content show that writing a new file refuses one already there rather than replacing it.
    EXPECT_NE(run.err.find("Port.srx: error: cannot be written"), std::string::npos) << run.err;
    EXPECT_EQ(FolderContents(folder),
              (std::map<std::string, std::string>{{"Port.srx", "someone else's proxy"}}));
}

TEST(Output, AMissingFolderIsAnError) {
    MemorySource source;
    source.files["main.wsdl"] = Wsdl({});
    FileOperations files;
    // Two levels under a fresh folder, never created, so the run must stop with an error.
    const auto folder = FreshFolder("missing") / "not" / "there";
    const RunResult run =
        RunWsdlproxy({"-o", folder.string(), "main.wsdl"}, "wsdlproxy", source, files);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("error: no such folder"), std::string::npos) << run.err;
}

} // namespace
} // namespace kf::wsdl::test
