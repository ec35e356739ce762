# Builds one package from staged binaries (cmake -P, run by target kf_msi and by the tests
# that need a package of another version):
#   cmake -DSTAGE=<folder of the stripped binaries> -DOUT=<package.msi> -DVERSION=<a.b.c>
#         -DARCH=x64|x86 "-DSOURCES=<a.wxs>|<b.wxs>|..." -P makemsi.cmake
# wixl runs in the stage folder, since it takes only relative Source paths. It drops
# attributes it does not know with no more than a warning, so any output of it fails the
# build. What wixl cannot express, msibuild adds to its package afterwards.
cmake_minimum_required(VERSION 3.25)
foreach(var STAGE OUT VERSION ARCH SOURCES)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "makemsi: ${var} not given")
  endif()
endforeach()
string(REPLACE "|" ";" SOURCES "${SOURCES}")
if(ARCH STREQUAL "x64")
  set(defines -D Win64=yes -D TypeLibPlatform=win64)
else()
  set(defines -D Win64=no -D TypeLibPlatform=win32)
endif()
find_program(WIXL wixl REQUIRED)
find_program(MSIBUILD msibuild REQUIRED)

set(raw "${OUT}.wixl")
file(REMOVE "${raw}" "${OUT}")
execute_process(COMMAND "${WIXL}" -a ${ARCH} -D Version=${VERSION} ${defines} -o "${raw}"
                        ${SOURCES}
  WORKING_DIRECTORY "${STAGE}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
  file(REMOVE "${raw}")
  message(FATAL_ERROR "wixl (exit code ${rc}) said:\n${out}")
endif()

set(queries
  # wixl puts the set-property actions before the registry search they read.
  "UPDATE `InstallExecuteSequence` SET `Sequence` = 97 WHERE `Action` = 'RememberJdkLocation'"
  "UPDATE `InstallExecuteSequence` SET `Sequence` = 98 WHERE `Action` = 'RememberClassReader'"
  "UPDATE `InstallUISequence` SET `Sequence` = 97 WHERE `Action` = 'RememberJdkLocation'"
  "UPDATE `InstallUISequence` SET `Sequence` = 98 WHERE `Action` = 'RememberClassReader'"
  # A Java setting is written when given (or remembered from our earlier install), and never
  # over a value someone else wrote before.
  "UPDATE `Component` SET `Condition` = 'JDKLOCATION AND (NOT FOUND_JDKLOCATION OR REMEMBERED_JDKLOCATION)' WHERE `Component` = 'jdklocation'"
  "UPDATE `Component` SET `Condition` = 'CLASSREADER AND (NOT FOUND_CLASSREADER OR REMEMBERED_CLASSREADER)' WHERE `Component` = 'classreader'"
  # An administrator's KFRESMON.INI goes at removal (not at an upgrade: the component stays).
  "INSERT INTO `RemoveFile` (`FileKey`, `Component_`, `FileName`, `DirProperty`, `InstallMode`) VALUES ('kfresmon.ini', 'resmonitor.exe', 'KFRESMON.INI', 'INSTALLDIR', 2)"
  # The install folder appended to the system PATH, and taken out at removal.
  "CREATE TABLE `Environment` (`Environment` CHAR(72) NOT NULL, `Name` CHAR(255) NOT NULL LOCALIZABLE, `Value` CHAR(255) LOCALIZABLE, `Component_` CHAR(72) NOT NULL PRIMARY KEY `Environment`)"
  "INSERT INTO `Environment` (`Environment`, `Name`, `Value`, `Component_`) VALUES ('path', '=-*PATH', '[~]\;[INSTALLDIR]', 'path')"
  "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('RemoveEnvironmentStrings', 3300)"
  "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('WriteEnvironmentStrings', 5200)"
  # Public properties reach the server side of a managed install only when listed.
  "UPDATE `Property` SET `Value` = 'CLASSREADER\;JDKLOCATION\;WIX_DOWNGRADE_DETECTED\;WIX_UPGRADE_DETECTED' WHERE `Property` = 'SecureCustomProperties'"
  # The old version goes after the new one is in: files and values both keep are never
  # removed, so KFRESMON.INI and the remembered Java settings survive an upgrade.
  "UPDATE `InstallExecuteSequence` SET `Sequence` = 6700 WHERE `Action` = 'RemoveExistingProducts'")
foreach(query IN LISTS queries)
  execute_process(COMMAND "${MSIBUILD}" "${raw}" -q "${query}" RESULT_VARIABLE rc
    OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
    file(REMOVE "${raw}")
    message(FATAL_ERROR "msibuild (exit code ${rc}) on\n  ${query}\nsaid:\n${out}")
  endif()
endforeach()
file(RENAME "${raw}" "${OUT}")
