# One scenario in memory (a CTest of the linux lane):
#   cmake -DKFHOST=<kfhost> -DSCENARIO=<file> [-DPLUGIN=<module>] [-DGOLDEN=<transcript>]
#         [-DDATA=<data folder>]
#         -P RunMemory.cmake      (in the run's folder)
# Runs kfhost on the scenario, prints the transcript and fails with kfhost's exit code; with a
# golden transcript (window-free scenarios, the same in both lanes) also when they differ.
get_filename_component(name "${SCENARIO}" NAME_WE)
include("${CMAKE_CURRENT_LIST_DIR}/FreshData.cmake")
set(plugin)
if(PLUGIN)
  set(plugin --plugin "${PLUGIN}")
endif()
execute_process(COMMAND "${KFHOST}" "${SCENARIO}" ${plugin}
                        --tool-fixture "${name}.tool-fixture" --transcript "${name}.transcript"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(transcript "")
if(EXISTS "${name}.transcript")
  file(READ "${name}.transcript" transcript)
endif()
message("${out}${err}${transcript}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "kfhost: exit code ${rc}")
endif()
include("${CMAKE_CURRENT_LIST_DIR}/CompareTranscript.cmake")
