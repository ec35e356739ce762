# What a package holds, read with msiinfo (no Windows needed):
#   cmake -DPACKAGE=<msi> -DARCH=x64|x86 -DVERSION=<a.b.c> -DSTAGE=<stage folder>
#         "-DSOURCES=<wxs>|..." -DMAKEMSI=<makemsi.cmake> -DWORK=<scratch folder> -P checkpackage.cmake
# The previous version's package is built here from the same stage, for its component codes.
cmake_minimum_required(VERSION 3.25)
find_program(MSIINFO msiinfo REQUIRED)
set(failures "")
macro(fail)
  string(APPEND failures "${ARGN}\n")
endmacro()

# A table's rows, one "a|b|c" list element each (the three header lines dropped; a ";" in a
# field reads as ",").
function(read_table out package table)
  execute_process(COMMAND "${MSIINFO}" export "${package}" ${table} RESULT_VARIABLE rc
    OUTPUT_VARIABLE text ERROR_VARIABLE error)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "msiinfo export ${package} ${table}: ${error}")
  endif()
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "\t" "|" text "${text}")
  string(REPLACE "\r" "" text "${text}")
  string(REPLACE "\n" ";" rows "${text}")
  list(SUBLIST rows 3 -1 rows)
  list(FILTER rows EXCLUDE REGEX "^$")
  set(${out} "${rows}" PARENT_SCOPE)
endfunction()

# A table's column (0-based) as a list.
function(column out rows index)
  set(values "")
  foreach(row IN LISTS rows)
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields ${index} value)
    list(APPEND values "${value}")
  endforeach()
  set(${out} "${values}" PARENT_SCOPE)
endfunction()

# Summary: the platform and language the package is for.
execute_process(COMMAND "${MSIINFO}" suminfo "${PACKAGE}" OUTPUT_VARIABLE summary
  RESULT_VARIABLE rc)
if(ARCH STREQUAL "x64")
  set(template "x64;1033")
else()
  set(template "Intel;1033")
endif()
if(NOT rc EQUAL 0 OR NOT summary MATCHES "Template: ${template}\n")
  fail("summary template is not ${template}:\n${summary}")
endif()

# Per machine, the version given, and the public properties listed for a managed install.
read_table(properties "${PACKAGE}" Property)
foreach(expected "ALLUSERS|1" "ProductVersion|${VERSION}"
    "SecureCustomProperties|CLASSREADER,JDKLOCATION,WIX_DOWNGRADE_DETECTED,WIX_UPGRADE_DETECTED")
  if(NOT expected IN_LIST properties)
    fail("Property row missing: ${expected}")
  endif()
endforeach()

# Upgrades: an older version found is removed, a newer one refuses the install.
read_table(upgrade "${PACKAGE}" Upgrade)
list(LENGTH upgrade count)
list(FILTER upgrade INCLUDE REGEX "^[^|]*\\|\\|${VERSION}\\|\\|1\\|\\|WIX_UPGRADE_DETECTED$|^[^|]*\\|${VERSION}\\|\\|\\|2\\|\\|WIX_DOWNGRADE_DETECTED$")
list(LENGTH upgrade matched)
if(NOT count EQUAL 2 OR NOT matched EQUAL 2)
  fail("Upgrade rows are not one for older and one (detect only) for newer versions")
endif()
read_table(conditions "${PACKAGE}" LaunchCondition)
if(NOT conditions MATCHES "^NOT WIX_DOWNGRADE_DETECTED\\|")
  fail("no launch condition refuses a downgrade: ${conditions}")
endif()

# Sequence: the remembered Java settings are read before they are used; the old version
# goes only after the new one is in; the PATH is written and removed.
read_table(sequence "${PACKAGE}" InstallExecuteSequence)
foreach(row IN LISTS sequence)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 action)
  list(GET fields 2 number)
  set(at_${action} ${number})
endforeach()
foreach(pair "AppSearch<RememberJdkLocation" "AppSearch<RememberClassReader"
    "RememberJdkLocation<LaunchConditions" "RememberClassReader<LaunchConditions"
    "InstallFinalize<RemoveExistingProducts" "InstallInitialize<RemoveEnvironmentStrings"
    "WriteRegistryValues<WriteEnvironmentStrings" "WriteEnvironmentStrings<InstallFinalize")
  string(REPLACE "<" ";" pair "${pair}")
  list(GET pair 0 first)
  list(GET pair 1 second)
  if(NOT DEFINED at_${first} OR NOT DEFINED at_${second} OR
     NOT at_${first} LESS at_${second})
    fail("InstallExecuteSequence: ${first} does not come before ${second}")
  endif()
endforeach()

# Files: exactly the deliverables, no stand-in, no type library of the host.
read_table(files "${PACKAGE}" File)
column(names "${files}" 2)
list(SORT names)
set(expected beanproxy.exe beanproxylib.dll modelbridge.dll resmonitor.exe soapclientext.dll
  uddiclientext.dll)
if(NOT names STREQUAL expected)
  fail("File table holds ${names}, not ${expected}")
endif()

# Nothing registers itself: registration is rows.
execute_process(COMMAND "${MSIINFO}" tables "${PACKAGE}" OUTPUT_VARIABLE tables)
if(tables MATCHES "(^|\n)SelfReg\r?\n")
  fail("the package has a SelfReg table")
endif()

# The 64-bit component bit: every component of the x64 package but the one writing the
# 32-bit view; none in the x86 package.
read_table(components "${PACKAGE}" Component)
foreach(row IN LISTS components)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 id)
  list(GET fields 3 attributes)
  math(EXPR bit "${attributes} & 256")
  if(ARCH STREQUAL "x64" AND NOT id STREQUAL "modelbridge.typelib32")
    set(want 256)
  else()
    set(want 0)
  endif()
  if(NOT bit EQUAL want)
    fail("component ${id}: attributes ${attributes}, 64-bit bit expected ${want}")
  endif()
endforeach()

# What msibuild adds: the PATH row, the resource monitor's settings file at removal, the
# Java settings' conditions.
read_table(environment "${PACKAGE}" Environment)
if(NOT environment STREQUAL "path|=-*PATH|[~],[INSTALLDIR]|path")
  fail("Environment rows: ${environment}")
endif()
read_table(removefile "${PACKAGE}" RemoveFile)
if(NOT removefile STREQUAL "kfresmon.ini|resmonitor.exe|KFRESMON.INI|INSTALLDIR|2")
  fail("RemoveFile rows: ${removefile}")
endif()
foreach(row IN LISTS components)
  if(row MATCHES "^jdklocation\\|" AND NOT row MATCHES "\\|JDKLOCATION AND \\(NOT FOUND_JDKLOCATION OR REMEMBERED_JDKLOCATION\\)\\|")
    fail("jdklocation has no condition: ${row}")
  endif()
endforeach()

# Component codes stay across versions (Windows Installer counts references by them).
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${CMAKE_COMMAND}" "-DSTAGE=${STAGE}" "-DOUT=${WORK}/previous.msi"
  -DVERSION=0.9.0 "-DARCH=${ARCH}" "-DSOURCES=${SOURCES}" -P "${MAKEMSI}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  fail("the previous version's package could not be built")
else()
  read_table(previous "${WORK}/previous.msi" Component)
  column(now_codes "${components}" 1)
  column(previous_codes "${previous}" 1)
  if(NOT now_codes STREQUAL previous_codes)
    fail("component codes differ from the previous version's:\n${now_codes}\n${previous_codes}")
  endif()
  read_table(previous_properties "${WORK}/previous.msi" Property)
  list(FILTER previous_properties INCLUDE REGEX "^ProductCode\\|")
  list(FILTER properties INCLUDE REGEX "^ProductCode\\|")
  if(previous_properties STREQUAL properties)
    fail("two builds share the product code ${properties}")
  endif()
endif()
file(REMOVE_RECURSE "${WORK}")

if(failures)
  message(FATAL_ERROR "${PACKAGE}:\n${failures}")
endif()
message(STATUS "${PACKAGE}: as expected")
