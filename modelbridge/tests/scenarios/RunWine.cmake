# One scenario under Wine (a CTest of the win64 lane):
#   cmake "-DEMULATOR=<wine-run>|--prefix=..." -DKFHOST=<kfhost.exe> -DSCENARIO=<file>
#         -DMODELBRIDGE=<modelbridge.dll> [-DGOLDEN=<transcript>] [-DDATA=<data folder>]
#         [-DFILES=<written file>><golden>|...]
#         [-DCODEPAGE=<ANSI code page> -DCODEPAGE_CHECK=<kf_ansicodepage.exe>]
#         -P RunWine.cmake
#         (in the run's folder)
# Registers the plug-in again (other tests of the prefix unregister it), runs kfhost on the
# scenario, prints the transcript and fails with kfhost's exit code; with a golden transcript
# also when they differ, and when a file it wrote differs from its golden (CompareFiles.cmake)
# or a screenshot it took is not a PNG of the window's size (CheckScreenshots.cmake).
# A scenario whose files hold ANSI text names the code page its goldens were made on: Wine's
# is checked first, since it follows the locale of the environment (LANG).
set(DLLS "${MODELBRIDGE}")
include("${CMAKE_CURRENT_LIST_DIR}/FreshData.cmake")
string(REPLACE "|" ";" EMULATOR "${EMULATOR}")
if(CODEPAGE)
  execute_process(COMMAND ${EMULATOR} "${CODEPAGE_CHECK}" "${CODEPAGE}" RESULT_VARIABLE rc
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${out}${err}the scenario needs the ANSI code page ${CODEPAGE} "
                        "(LANG=$ENV{LANG}, LC_ALL=$ENV{LC_ALL})")
  endif()
endif()
include("${CMAKE_CURRENT_LIST_DIR}/../../../cmake/KfWineRegister.cmake")
string(REPLACE "/" "\\" scenario "Z:${SCENARIO}")
execute_process(COMMAND ${EMULATOR} "${KFHOST}" "${scenario}" RESULT_VARIABLE rc
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "kfhost: exit code ${rc}")
endif()
get_filename_component(name "${SCENARIO}" NAME_WE)
include("${CMAKE_CURRENT_LIST_DIR}/CompareTranscript.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/CompareFiles.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/CheckScreenshots.cmake")
