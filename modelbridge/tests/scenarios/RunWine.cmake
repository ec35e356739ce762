# One scenario under Wine (a CTest of the win64 lane):
#   cmake "-DEMULATOR=<wine-run>|--prefix=..." -DKFHOST=<kfhost.exe> -DSCENARIO=<file>
#         -DMODELBRIDGE=<modelbridge.dll> [-DGOLDEN=<transcript>] [-DDATA=<data folder>]
#         [-DFILES=<written file>><golden>|...]
#         -P RunWine.cmake
#         (in the run's folder)
# Registers the plug-in again (other tests of the prefix unregister it), runs kfhost on the
# scenario, prints the transcript and fails with kfhost's exit code; with a golden transcript
# also when they differ, and when a file it wrote differs from its golden (CompareFiles.cmake).
set(DLLS "${MODELBRIDGE}")
include("${CMAKE_CURRENT_LIST_DIR}/FreshData.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../../../cmake/KfWineRegister.cmake")
string(REPLACE "|" ";" EMULATOR "${EMULATOR}")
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
