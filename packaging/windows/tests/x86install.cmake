# The x86 package under wine64 (no 32-bit code runs in the installer): it installs into
# Program Files (x86) and the 32-bit registry view, and its removal leaves the machine as before.
#   cmake -DWINE_RUN=<cmake/wine-run> -DPREFIX=<prefix> -DPACKAGE=<x86.msi> -DEMPTY=<empty.msi>
#         -DWORK=<scratch folder> -P x86install.cmake
cmake_minimum_required(VERSION 3.25)
set(failures "")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

function(wine_path out path)
  string(REPLACE "/" "\\" path "Z:${path}")
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

function(wine out)
  execute_process(COMMAND "${WINE_RUN}" "--prefix=${PREFIX}" ${ARGN} RESULT_VARIABLE rc
    OUTPUT_QUIET ERROR_QUIET)
  set(${out} "${rc}" PARENT_SCOPE)
endfunction()

function(msiexec out action package)
  wine_path(path "${package}")
  wine_path(log "${WORK}/msiexec.log")
  wine(rc msiexec.exe ${action} "${path}" /qn /l*v "${log}")
  set(${out} "${rc}" PARENT_SCOPE)
endfunction()

# The registry's three roots (reg export lines) and the files of drive C, as one sorted list;
# Windows Installer's own bookkeeping and caches left out.
function(snapshot out)
  set(entries "")
  foreach(root HKLM HKCU HKCR)
    wine_path(file "${WORK}/${root}.reg")
    wine(rc reg.exe export ${root} "${file}" /y)
    execute_process(COMMAND iconv -f UTF-16LE -t UTF-8 "${WORK}/${root}.reg"
      OUTPUT_VARIABLE text)
    # Brackets and semicolons would confuse CMake's lists.
    string(REPLACE ";" "," text "${text}")
    string(REPLACE "[" "<" text "${text}")
    string(REPLACE "]" ">" text "${text}")
    string(REPLACE "\r" "" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    list(APPEND entries ${lines})
  endforeach()
  file(GLOB_RECURSE files LIST_DIRECTORIES true RELATIVE "${PREFIX}/drive_c" "${PREFIX}/drive_c/*")
  string(REPLACE "[" "<" files "${files}")
  string(REPLACE "]" ">" files "${files}")
  list(APPEND entries ${files})
  # What removal may leave, each for a reason: Windows Installer's own bookkeeping and caches;
  # the PATH value (Wine's removal of the appended folder leaves its separator; the folder is
  # checked gone), whose hex lines continue on lines of their own; parent keys Wine's removal
  # takes when left empty, even older ones; Wine's display driver noting there is no display;
  # Wine's device set-up dating a driver anew when it installs it again (now and then between
  # the two snapshots).
  list(FILTER entries EXCLUDE REGEX "Microsoft\\\\Windows\\\\CurrentVersion\\\\Installer|Software\\\\Microsoft\\\\Installer|Classes\\\\Installer\\\\|^<HKEY_CLASSES_ROOT\\\\Installer\\\\|^windows/Installer/|^windows/temp/|^users/[^/]+/Temp/")
  list(FILTER entries EXCLUDE REGEX "^\"PATH\"=|^  |Wow6432Node(\\\\Classes)?\\\\[A-Za-z]+>$|^$|Control\\\\Video\\\\|^\"Driver(Error|DateData)\"=")
  list(FILTER entries EXCLUDE REGEX "^users/[^/]+/(Desktop|Documents|Downloads|Music|Pictures|Videos)(/|$)|/Templates(/|$)")
  list(SORT entries)
  set(${out} "${entries}" PARENT_SCOPE)
endfunction()

msiexec(rc /i "${EMPTY}")
msiexec(rc2 /x "${EMPTY}")
if(NOT rc EQUAL 0 OR NOT rc2 EQUAL 0)
  message(FATAL_ERROR "the empty package did not install and go (${rc}, ${rc2})")
endif()
snapshot(before)

msiexec(rc /i "${PACKAGE}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install: exit code ${rc}")
endif()
set(folder "${PREFIX}/drive_c/Program Files (x86)/Kestrelforge Extensions")
foreach(name beanproxy.exe beanproxylib.dll soapclientext.dll uddiclientext.dll modelbridge.dll
    resmonitor.exe)
  if(NOT EXISTS "${folder}/${name}")
    string(APPEND failures "not installed: ${folder}/${name}\n")
  endif()
endforeach()
foreach(key
    "HKLM\\Software\\Wow6432Node\\Tevron\\Kestrelforge\\10.0\\KFPlugins\\Services\\KFDraftoraPlugin.KFPDRService"
    "HKLM\\Software\\Wow6432Node\\Classes\\CLSID\\{7C3E0100-BB5E-4D2B-ADC1-6D353AE4F17D}\\InprocServer32")
  wine(rc reg.exe query "${key}")
  if(NOT rc EQUAL 0)
    string(APPEND failures "not in the 32-bit view: ${key}\n")
  endif()
endforeach()
wine(rc reg.exe query "HKLM\\Software\\Tevron\\Kestrelforge\\10.0\\KFPlugins\\Services\\KFDraftoraPlugin.KFPDRService")
if(rc EQUAL 0)
  string(APPEND failures "written into the 64-bit view\n")
endif()

msiexec(rc /x "${PACKAGE}")
if(NOT rc EQUAL 0)
  string(APPEND failures "removal: exit code ${rc}\n")
endif()
execute_process(COMMAND "${WINE_RUN}" "--prefix=${PREFIX}" reg.exe query
  "HKLM\\System\\CurrentControlSet\\Control\\Session Manager\\Environment" /v PATH
  OUTPUT_VARIABLE path ERROR_QUIET)
if(path MATCHES "Kestrelforge Extensions")
  string(APPEND failures "removal left the folder on the PATH: ${path}\n")
endif()
snapshot(after)
if(NOT before STREQUAL after)
  set(gone ${before})
  list(REMOVE_ITEM gone ${after})
  set(left ${after})
  list(REMOVE_ITEM left ${before})
  string(REPLACE ";" "\n  " gone "${gone}")
  string(REPLACE ";" "\n  " left "${left}")
  string(APPEND failures "removal left the machine changed:\ngone:\n  ${gone}\nleft:\n  ${left}\n")
endif()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
file(REMOVE_RECURSE "${WORK}")
message(STATUS "x86 package installed into the 32-bit places and removed without a trace")
