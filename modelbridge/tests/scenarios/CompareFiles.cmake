# Files a scenario wrote that must equal their goldens byte for byte: FILES is a list of
# "<file in the run's folder>><golden>" pairs separated by "|".
if(FILES)
  string(REPLACE "|" ";" pairs "${FILES}")
  foreach(pair IN LISTS pairs)
    string(REPLACE ">" ";" pair "${pair}")
    list(GET pair 0 written)
    list(GET pair 1 golden)
    if(NOT EXISTS "${written}")
      message(FATAL_ERROR "${written}: not written")
    endif()
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${written}" "${golden}"
                    RESULT_VARIABLE differ)
    if(NOT differ EQUAL 0)
      file(READ "${written}" bytes HEX)
      message(FATAL_ERROR "${written} differs from ${golden}; its bytes: ${bytes}")
    endif()
  endforeach()
endif()
