// The class-file runner against the javap path, class by class: the text each gives, as
// the generator prepares it for the parser, must be the same. Over the test beans, the
// Debian jar they use and every class of the JDK's runtime image on this machine.
//
// The one difference meant: a class nested in another that throws a type variable of an
// enclosing class gets, through javap, the bound that class declares (or Throwable when
// it cannot be read); the class file records the erased type itself. The comparison
// hands javap's path the enclosing bounds, so with readable classes both agree.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>

#include "kf/ejb/classfilerunner.h"
#include "kf/ejb/javapformat.h"
#include "kf/ejb/javapservice.h"
#include "testsupport.h"

namespace kf::ejb {
namespace {

const std::string kJdk = KF_REAL_JDK;

std::string ClassPath() {
    return std::string(KF_EXAMPLE_CLASSES) + ":" + KF_BROKEN_CLASSES + ":" + KF_HABITS_CLASSES +
           ":" + KF_EJB_API_JAR + ":";
}

// Java names of the class files under a folder.
void ClassesUnder(const std::filesystem::path& root, std::vector<std::string>& names) {
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        if (e.path().extension() != ".class")
            continue;
        std::string name = std::filesystem::relative(e.path(), root).replace_extension().string();
        std::replace(name.begin(), name.end(), '/', '.');
        names.push_back(name);
    }
}

class Differential : public testing::Test {
protected:
    void SetUp() override {
        settings_.classPath = ClassPath();
        settings_.jdkToolDirectory = kJdk + "/bin/";
        auto location = LocateJavapService(settings_, KF_TOOLS_DIR "/");
        ASSERT_TRUE(location) << "javapservice.jar and the JDK's java are needed";
        javap_ = std::make_unique<JavapServiceRunner>(settings_, *location);
        classFiles_ = MakeClassFileRunner(settings_, nullptr);
        ASSERT_TRUE(classFiles_) << "the JDK's runtime image cannot be read";
    }

    // Compares every class; the names that differ, with the first difference shown.
    void Compare(const std::vector<std::string>& names) {
        const auto enclosing = [this](const std::string& outer,
                                      const std::string& variable) -> std::optional<std::string> {
            JavapOutcome o = javap_->Describe(outer);
            return o.success ? DeclaredVariableBound(o.output, variable) : std::nullopt;
        };
        std::size_t differences = 0;
        std::size_t left = 0;
        for (const std::string& name : names) {
            JavapOutcome viaJavap = javap_->Describe(name);
            const std::size_t leftBefore = classFiles_->LeftToJavap();
            JavapOutcome direct = classFiles_->Describe(name);
            if (classFiles_->LeftToJavap() != leftBefore) {
                // Not read here: in a real run javap describes it, so nothing can differ.
                if (++left <= 5)
                    ADD_FAILURE() << name << " is left to javap: " << direct.errorText;
                continue;
            }
            ASSERT_TRUE(viaJavap.success) << name << ": " << viaJavap.errorText;
            const std::string expected = PrepareDescription(viaJavap.output, enclosing);
            const std::string actual = PrepareDescription(direct.output);
            if (expected != actual && ++differences <= 5)
                ADD_FAILURE() << name << "\n--- javap path\n"
                              << expected << "--- class files\n"
                              << actual;
        }
        EXPECT_EQ(differences, 0u);
        EXPECT_EQ(left, 0u);
    }

    GeneratorSettings settings_;
    std::unique_ptr<JavapServiceRunner> javap_;
    std::unique_ptr<ClassFileRunner> classFiles_;
};

TEST_F(Differential, TestBeansAndTheirJar) {
    std::vector<std::string> names;
    ClassesUnder(KF_EXAMPLE_CLASSES, names);
    ClassesUnder(KF_BROKEN_CLASSES, names);
    ClassesUnder(KF_HABITS_CLASSES, names);
    auto jar = JarFile::Open(FileSource::Open(KF_EJB_API_JAR));
    ASSERT_TRUE(jar);
    for (std::string entry : jar->Names()) {
        if (!entry.ends_with(".class") || entry.find('-') != std::string::npos)
            continue; // module-info and package-info are no classes a run asks for
        entry.resize(entry.size() - 6);
        std::replace(entry.begin(), entry.end(), '/', '.');
        names.push_back(entry);
    }
    ASSERT_GT(names.size(), 100u);
    Compare(names);
}

TEST_F(Differential, EveryClassOfTheRuntimeImage) {
    auto image = RuntimeImage::Open(std::filesystem::path(kJdk) / "lib" / "modules");
    ASSERT_TRUE(image);
    std::vector<std::string> names;
    for (const std::string& resource : image->Index().Names()) {
        // "/module/a/b/C.class"; the module's name is not part of the class's.
        if (!resource.ends_with(".class") || resource.find('-') != std::string::npos ||
            resource.starts_with("/modules/") || resource.starts_with("/packages/"))
            continue;
        const std::size_t start = resource.find('/', 1);
        std::string name = resource.substr(start + 1, resource.size() - start - 7);
        std::replace(name.begin(), name.end(), '/', '.');
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    ASSERT_GT(names.size(), 10000u);
    const auto started = std::chrono::steady_clock::now();
    Compare(names);
    std::cout << names.size() << " classes compared in "
              << std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count()
              << " s\n";
}

} // namespace
} // namespace kf::ejb
