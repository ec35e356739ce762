# cmake -DHELP2MAN=... -DPROGRAM=<built program> -DNAME=<its name> -DINCLUDE=<.h2m file>
#       -DOUTPUT=<page>.1.gz -P MakeManPage.cmake
# help2man wants a program that exits 0 and calls itself by its name; beanproxy always exits
# with 1 and prints the path it was started by. So the texts are taken here and a small
# stand-in script named after the program replays them to help2man.
get_filename_component(work "${OUTPUT}.work" ABSOLUTE)
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")
foreach(option IN ITEMS help version)
  execute_process(COMMAND "${PROGRAM}" --${option} OUTPUT_VARIABLE text ERROR_VARIABLE error
                  RESULT_VARIABLE rc)
  if(text STREQUAL "")
    message(FATAL_ERROR "${PROGRAM} --${option} printed nothing (exit ${rc}): ${error}")
  endif()
  string(REPLACE "${PROGRAM}" "${NAME}" text "${text}")
  # The exit status is the hand-written section's: help2man has no heading for it.
  string(REGEX REPLACE "\nExit status:\n([^\n]+\n)*" "" text "${text}")
  file(WRITE "${work}/${option}.txt" "${text}")
endforeach()
file(WRITE "${work}/${NAME}"
  "#!/bin/sh\ncase \"$1\" in\n  --help) cat '${work}/help.txt' ;;\n  --version) cat '${work}/version.txt' ;;\n  *) exit 2 ;;\nesac\n")
file(CHMOD "${work}/${NAME}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
# A fixed date keeps the page the same from build to build.
set(ENV{SOURCE_DATE_EPOCH} 1765670400)
execute_process(
  COMMAND "${HELP2MAN}" --no-info --section=1 --include=${INCLUDE}
          --output=${work}/${NAME}.1 ${work}/${NAME}
  RESULT_VARIABLE rc ERROR_VARIABLE error)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "help2man failed for ${NAME}: ${error}")
endif()
execute_process(COMMAND gzip -9 -n -c "${work}/${NAME}.1" OUTPUT_FILE "${OUTPUT}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gzip failed for ${NAME}")
endif()
file(REMOVE_RECURSE "${work}")
