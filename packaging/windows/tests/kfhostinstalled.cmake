# The installed plug-in in the host: after an install, the host framework's and the modelling
# tool's stand-ins registered as the IDE would have them, kfhost plays a scenario against the
# plug-in the package registered (and prints what it does); then all of it goes again.
#   cmake "-DEMULATOR=<wine-run>|--prefix=<prefix>" -DPACKAGE=<msi> -DKFHOST=<kfhost.exe>
#         "-DDLLS=<draftora.dll>|<pluginhost.dll>" -DSCENARIO=<file> -P kfhostinstalled.cmake
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" emulator "${EMULATOR}")
string(REPLACE "/" "\\" package "Z:${PACKAGE}")
execute_process(COMMAND ${emulator} msiexec.exe /i "${package}" /qn RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install: exit code ${rc}")
endif()
include("${CMAKE_CURRENT_LIST_DIR}/../../../cmake/KfWineRegister.cmake")
string(REPLACE "/" "\\" scenario "Z:${SCENARIO}")
execute_process(COMMAND ${emulator} "${KFHOST}" "${scenario}" RESULT_VARIABLE played
  OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
foreach(dll IN LISTS DLLS)
  string(REPLACE "/" "\\" path "Z:${dll}")
  execute_process(COMMAND ${emulator} regsvr32.exe /s /u "${path}")
endforeach()
execute_process(COMMAND ${emulator} msiexec.exe /x "${package}" /qn RESULT_VARIABLE rc)
if(NOT played EQUAL 0)
  message(FATAL_ERROR "kfhost: exit code ${played}")
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "removal: exit code ${rc}")
endif()
