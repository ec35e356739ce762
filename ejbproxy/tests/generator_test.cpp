/*
 * Tests of ProxyGenerator driven by a test::FakeJavap, whose classes map holds the description
 * text of each class and whose described vector records each class in the order it was asked for.
 * Each test runs inside a test::ScopedWorkingDirectory, so dir.Files() lists exactly what the
 * generator wrote. Run is checked for the order in which proxies finish, the result list and
 * mapping files with their CR LF line ends, the error file, and which files remain after a
 * failure. FindOrGenerate is checked for proxy-name clashes and for type variables declared by an
 * enclosing class.
 */
#include <gtest/gtest.h>

#include "kf/ejb/generator.h"
#include "kf/ejb/resultfiles.h"
#include "testsupport.h"

namespace kf::ejb {
namespace {

// A bean whose classes refer to each other and to classes reached twice.
void AddBean(test::FakeJavap& javap) {
    // The home's create returns Account, so Account is reached from the home as well as from the
    // remote name given to Run.
    javap.classes["com.acme.AccountHome"] =
        "public interface com.acme.AccountHome extends javax.ejb.EJBHome{\n"
        "    public abstract com.acme.Account create(java.lang.String) throws "
        "java.rmi.RemoteException;\n"
        "\t/*   (Ljava/lang/String;)Lcom/acme/Account;   */\n}\n";
    // owner returns Customer, and Customer's fields point back to Account and AccountHome, which
    // closes a cycle through two classes that are still in progress.
    javap.classes["com.acme.Account"] =
        "public interface com.acme.Account extends javax.ejb.EJBObject{\n"
        "    public abstract com.acme.Customer owner() throws java.rmi.RemoteException;\n"
        "\t/*   ()Lcom/acme/Customer;   */\n}\n";
    javap.classes["com.acme.Customer"] = "public class com.acme.Customer{\n"
                                         "    public com.acme.Account account;\n"
                                         "\t/*   Lcom/acme/Account;   */\n"
                                         "    public com.acme.AccountHome home;\n"
                                         "\t/*   Lcom/acme/AccountHome;   */\n}\n";
    // EmptyClass's second argument is the text after the class name, so these classes also reach
    // java.lang.Exception and java.util.List.
    javap.classes["java.rmi.RemoteException"] =
        test::EmptyClass("java.rmi.RemoteException", "extends java.lang.Exception");
    javap.classes["java.util.Vector"] =
        test::EmptyClass("java.util.Vector", "implements java.util.List");
    // javax.naming.NoInitialContextException and javax.ejb.ObjectNotFoundException are left out on
    // purpose, so the fake javap fails for them; the tests below expect their "class not found"
    // lines.
    for (const char* name :
         {"javax.ejb.EJBHome", "javax.ejb.EJBObject", "java.util.Collections", "java.util.List",
          "java.lang.ClassNotFoundException", "javax.ejb.DuplicateKeyException"})
        javap.classes[name] = test::EmptyClass(name);
}

// Keeps the order of Generated(), which these tests compare with the order in which classes
// finish.
std::vector<std::string> ProxyNames(const ProxyGenerator& generator) {
    std::vector<std::string> names;
    for (const auto& cls : generator.Generated())
        names.push_back(cls->proxyName);
    return names;
}

TEST(ProxyGenerator, DepthFirstOrderCyclesAndFixedClasses) {
    test::ScopedWorkingDirectory dir;
    test::FakeJavap javap;
    AddBean(javap);
    // In the expected names below, the "n_" prefix appears only on the com.acme classes, never on
    // the javax, java.rmi or java.util ones.
    ProxyGenerator generator({}, "n_", javap);

    // No home is passed, yet n_AccountHome still shows up in the order below.
    EXPECT_TRUE(generator.Run("com.acme.Account", std::nullopt));

    // A class finishes only after the classes it refers to. EJBHome and EJBObject therefore come
    // first. n_Customer comes before n_Account and n_AccountHome, even though its fields point
    // back at them. The fixed classes from Collections onward follow the bean.
    const std::vector<std::string> order = {"EJBHome",
                                            "EJBObject",
                                            "n_Customer",
                                            "RemoteException",
                                            "n_Account",
                                            "n_AccountHome",
                                            "Collections",
                                            "List",
                                            "Vector",
                                            "ClassNotFoundException",
                                            "DuplicateKeyException"};
    EXPECT_EQ(ProxyNames(generator), order);
    // Every class is described once, however often it is reached.
    std::set<std::string> unique(javap.described.begin(), javap.described.end());
    // Equal sizes mean javap.described holds no duplicates, even though the cycle reaches Account
    // and AccountHome twice.
    EXPECT_EQ(unique.size(), javap.described.size());

    std::string list;
    for (const auto& name : order)
        list += name + ".srx\r\n";
    // Each .srx name ends in CR LF, in the order the proxies finished, and the mapping file's name
    // comes last.
    EXPECT_EQ(test::ReadBytes(kResultListFileName), list + "Account_ejb_kf_mapping.srs\r\n");
    const std::string mapping = test::ReadBytes("Account_ejb_kf_mapping.srs");
    // Items are numbered from 1 in that order: n_Customer is third, so item3.
    // DuplicateKeyException is eleventh and last, so item11 comes right before "end type".
    EXPECT_NE(mapping.find("\titem3 = \"com.acme.Customer:n_Customer\"\r\n"), std::string::npos);
    EXPECT_NE(
        mapping.find(
            "\titem11 = \"javax.ejb.DuplicateKeyException:DuplicateKeyException\"\r\nend type\r\n"),
        std::string::npos);
    // The fixed classes that cannot be read are reported, but do not fail the run.
    EXPECT_EQ(test::ReadBytes(kErrorFileName),
              "Error: class not found: javax.naming.NoInitialContextException\r\n"
              "Error: class not found: javax.ejb.ObjectNotFoundException\r\n");

    // The set must match exactly, so any stray file in the working directory fails the test.
    std::set<std::string> expectedFiles = {kResultListFileName, kErrorFileName,
                                           "Account_ejb_kf_mapping.srs"};
    for (const auto& name : order)
        expectedFiles.insert(name + ".srx");
    EXPECT_EQ(dir.Files(), expectedFiles);
    // The cycle back to a class in progress uses the proxy name fixed at its start.
    EXPECT_NE(test::ReadBytes("n_Customer.srx").find("indirect n_AccountHome home"),
              std::string::npos);
}

// AccountHome now refers to the unknown com.acme.Missing, so the home fails before Account is ever
// described.
TEST(ProxyGenerator, FailedHomeStopsTheRunAndKeepsCompletedFiles) {
    test::ScopedWorkingDirectory dir;
    test::FakeJavap javap;
    AddBean(javap);
    javap.classes["com.acme.AccountHome"] =
        "public interface com.acme.AccountHome extends javax.ejb.EJBHome{\n"
        "    public abstract void find(com.acme.Missing);\n}\n";
    // Written before the run, so the test can check that a failed run does not overwrite it.
    test::WriteBytes(kResultListFileName, "from an earlier run");
    ProxyGenerator generator({}, "", javap);

    EXPECT_FALSE(generator.Run("com.acme.Account", "com.acme.AccountHome"));

    // Description stops at the first failure: EJBHome completes, Missing fails, and nothing after
    // it is asked for.
    EXPECT_EQ(javap.described, (std::vector<std::string>{"com.acme.AccountHome",
                                                         "javax.ejb.EJBHome", "com.acme.Missing"}));
    EXPECT_EQ(test::ReadBytes(kResultListFileName), "from an earlier run");
    EXPECT_EQ(test::ReadBytes(kErrorFileName), "Error: class not found: com.acme.Missing\r\n");
    // EJBHome.srx remains because EJBHome finished before the failure; the home writes no .srx of
    // its own.
    EXPECT_EQ(dir.Files(),
              (std::set<std::string>{"EJBHome.srx", kResultListFileName, kErrorFileName}));
}

TEST(ProxyGenerator, FailingRemoteFailsTheHomeThatReachesIt) {
    test::ScopedWorkingDirectory dir;
    test::FakeJavap javap;
    AddBean(javap);
    // The text names a different class than the one asked for, which the generator reports as a
    // bad class name.
    javap.classes["com.acme.Account"] = "public class com.acme.Wrong{}";
    ProxyGenerator generator({}, "", javap);
    EXPECT_FALSE(generator.Run("com.acme.Account", std::nullopt));
    // This message has no CR LF, unlike javap's own "class not found" lines.
    EXPECT_EQ(test::ReadBytes(kErrorFileName), "Bad Java class name: com.acme.Wrong");
    // Account fails, so the home that reaches it through create fails too, and neither its .srx
    // nor the mapping is written.
    EXPECT_FALSE(std::filesystem::exists("Account_ejb_kf_mapping.srs"));
    EXPECT_FALSE(std::filesystem::exists("AccountHome.srx"));
}

TEST(ProxyGenerator, MessagesAreWrittenOneDirectlyAfterTheOther) {
    test::ScopedWorkingDirectory dir;
    test::FakeJavap javap;
    AddBean(javap);
    // Three fixed classes are broken in three ways: wrong name, stray text in the head, and empty
    // text.
    javap.classes["java.util.Collections"] = "public class java.util.Wrong{}";
    javap.classes["java.util.Vector"] = "public class java.util.Vector oops {}";
    javap.classes["javax.naming.NoInitialContextException"] = "";
    ProxyGenerator generator({}, "", javap);
    // Failures in fixed classes are reported in the error file but still let Run return true.
    EXPECT_TRUE(generator.Run("com.acme.Account", std::nullopt));
    // The generator's own messages run together with no separator, while the fake javap's line
    // keeps its CR LF.
    EXPECT_EQ(test::ReadBytes(kErrorFileName),
              "Bad Java class name: java.util.WrongBad Java Description : oops"
              "Unexpected end of the description of javax.naming.NoInitialContextException"
              "Error: class not found: javax.ejb.ObjectNotFoundException\r\n");
}

TEST(ProxyGenerator, RunWithoutErrorsLeavesAnOldErrorFile) {
    test::ScopedWorkingDirectory dir;
    test::FakeJavap javap;
    AddBean(javap);
    // With both classes the fake javap used to miss now present, nothing at all fails.
    javap.classes["javax.naming.NoInitialContextException"] =
        test::EmptyClass("javax.naming.NoInitialContextException");
    javap.classes["javax.ejb.ObjectNotFoundException"] =
        test::EmptyClass("javax.ejb.ObjectNotFoundException");
    test::WriteBytes(kErrorFileName, "old");
    ProxyGenerator generator({}, "", javap);
    EXPECT_TRUE(generator.Run("com.acme.Account", std::nullopt));
    EXPECT_TRUE(generator.Errors().empty());
    // A run with no errors leaves an existing error file untouched.
    EXPECT_EQ(test::ReadBytes(kErrorFileName), "old");
}

TEST(ProxyGenerator, ProgressCountsClassesDoneOfThoseMet) {
    test::ScopedWorkingDirectory dir;
    test::FakeJavap javap;
    AddBean(javap);
    ProxyGenerator generator({}, "", javap);
    std::vector<std::pair<std::size_t, std::size_t>> calls;
    // The callback receives (classes done, classes met so far).
    generator.SetProgress(
        [&](std::size_t done, std::size_t known) { calls.emplace_back(done, known); });
    generator.Run("com.acme.Account", std::nullopt);
    ASSERT_FALSE(calls.empty());
    for (const auto& [done, known] : calls)
        EXPECT_LE(done, known);
    // Every class met ends once, failed ones included (two fixed classes are missing).
    EXPECT_EQ(calls.size(), generator.Generated().size() + 2);
    // The last call reports every class met as done. For example, after 13 calls it is (13, 13).
    EXPECT_EQ(calls.back(), std::make_pair(calls.size(), calls.size()));
}

TEST(ProxyGenerator, FailedClassStillTakesItsName) {
    test::ScopedWorkingDirectory dir;
    test::FakeJavap javap;
    javap.classes["b.Foo"] = test::EmptyClass("b.Foo");
    ProxyGenerator generator({}, "n_", javap);
    // a.Foo has no text, so it fails, yet it keeps the proxy name n_Foo.
    EXPECT_EQ(generator.FindOrGenerate("a.Foo"), nullptr);
    JavaClassProxy* second = generator.FindOrGenerate("b.Foo");
    ASSERT_NE(second, nullptr);
    // That clash gives b.Foo the suffix _1.
    EXPECT_EQ(second->proxyName, "n_Foo_1");
    EXPECT_TRUE(std::filesystem::exists("n_Foo_1.srx"));
}

// A nested class that throws its enclosing class's type variable: the enclosing class is
// described for the variable's bound, which is generated; it is not generated for that.
TEST(ProxyGenerator, ThrownVariableOfAnEnclosingClassTakesItsBound) {
    test::ScopedWorkingDirectory dir;
    test::FakeJavap javap;
    // Inner throws E but declares no type variables; E comes from a.Outer's head, where its bound
    // is a.Oops.
    javap.classes["a.Outer$Inner"] = "public class a.Outer$Inner {\n"
                                     "  public void fail() throws E;\n"
                                     "    descriptor: ()V\n}\n";
    javap.classes["a.Outer"] = "public class a.Outer<E extends a.Oops> {\n"
                               "  public a.Outer();\n    descriptor: ()V\n}\n";
    javap.classes["a.Oops"] = test::EmptyClass("a.Oops", "extends java.lang.Exception");
    ProxyGenerator generator({}, "", javap);

    // FindOrGenerate is called directly, without Run.
    JavaClassProxy* inner = generator.FindOrGenerate("a.Outer$Inner");

    // On failure, the first recorded error is printed with the assertion.
    ASSERT_NE(inner, nullptr) << (generator.Errors().empty() ? "" : generator.Errors().front());
    // a.Outer is described only to look up E's bound; then the bound a.Oops is described.
    EXPECT_EQ(javap.described, (std::vector<std::string>{"a.Outer$Inner", "a.Outer", "a.Oops"}));
    // a.Outer is described but never generated; only the bound and the nested class get proxies.
    EXPECT_EQ(ProxyNames(generator), (std::vector<std::string>{"Oops", "Outer$Inner"}));
    // The thrown E appears in the proxy under the bound's proxy name.
    EXPECT_NE(test::ReadBytes("Outer$Inner.srx").find("throws Oops"), std::string::npos);
}

} // namespace
} // namespace kf::ejb
