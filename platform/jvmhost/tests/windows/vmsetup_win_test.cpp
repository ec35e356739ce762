// The JVM library's place in a Windows JDK or JRE folder.
#include "kf/jvmhost/vmsetup.h"

#include <gtest/gtest.h>

namespace kf::jvmhost {
namespace {

TEST(JvmLibraryCandidates, WindowsServerLibraryComesFirst) {
    EXPECT_EQ(JvmLibraryCandidates("/opt/jdk/").front(), "/opt/jdk/bin\\server\\jvm.dll");
    EXPECT_EQ(JvmLibraryCandidates("C:\\jdk").front(), "C:\\jdk\\bin\\server\\jvm.dll");
}

} // namespace
} // namespace kf::jvmhost
