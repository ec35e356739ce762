# Where `cmake --install` and the Debian package put the Linux deliverables (GNU install
# folders below the prefix). Windows-only components install nothing here.
include_guard(GLOBAL)
include(GNUInstallDirs)

set(KF_PACKAGE_NAME "kestrelforge-extensions")
# The runtime extensions and beanproxylib are loaded by path, never linked against: they
# live in a folder of their own, with jvmhost beside uddiclientext.
set(KF_INSTALL_MODULEDIR "${CMAKE_INSTALL_LIBDIR}/${KF_PACKAGE_NAME}")
set(KF_INSTALL_JAVADIR "${CMAKE_INSTALL_DATADIR}/${KF_PACKAGE_NAME}/java")
set(KF_INSTALL_DOCDIR "${CMAKE_INSTALL_DATADIR}/doc/${KF_PACKAGE_NAME}")

# Installed modules find the Java folder relative to their own: computed once here.
set(java "${CMAKE_INSTALL_FULL_DATADIR}/${KF_PACKAGE_NAME}/java")
file(RELATIVE_PATH KF_JAVA_FROM_PROGRAMS "${CMAKE_INSTALL_FULL_BINDIR}" "${java}")
file(RELATIVE_PATH KF_JAVA_FROM_LIBRARIES "${CMAKE_INSTALL_FULL_LIBDIR}/${KF_PACKAGE_NAME}" "${java}")

# Install rules, manual pages and the package only where the deliverables run: a native
# Linux build, not an instrumented one.
if(NOT WIN32 AND NOT CMAKE_CROSSCOMPILING AND NOT KF_SANITIZE AND NOT KF_FUZZ)
  set(KF_INSTALL ON)
else()
  set(KF_INSTALL OFF)
endif()
