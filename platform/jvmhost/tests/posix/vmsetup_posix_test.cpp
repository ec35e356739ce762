// The JVM library's place in a POSIX JDK or JRE folder.
#include "kf/jvmhost/vmsetup.h"

#include <gtest/gtest.h>

namespace kf::jvmhost {
namespace {

TEST(JvmLibraryCandidates, PosixServerLibraryComesFirst) {
    EXPECT_EQ(JvmLibraryCandidates("/opt/jdk/").front(), "/opt/jdk/lib/server/libjvm.so");
    EXPECT_EQ(JvmLibraryCandidates("/opt/jdk").front(), "/opt/jdk/lib/server/libjvm.so");
}

} // namespace
} // namespace kf::jvmhost
