# Runs PROGRAM -j 2 on the PNG files named in EXPECTED (one "FILE: FORMAT: TEXT" line each) inside DIR and
# fails unless its output equals EXPECTED line for line.
file(STRINGS "${EXPECTED}" expected_lines ENCODING UTF-8)
set(files)
foreach(line IN LISTS expected_lines)
  string(REGEX REPLACE ":.*" "" file "${line}")
  list(APPEND files "${file}")
endforeach()
execute_process(COMMAND "${PROGRAM}" -j 2 ${files} WORKING_DIRECTORY "${DIR}"
  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
file(READ "${EXPECTED}" expected)
if(NOT status EQUAL 0 OR NOT output STREQUAL expected)
  message(FATAL_ERROR "exit status ${status}\n${errors}--- expected\n${expected}--- got\n${output}")
endif()
message(STATUS "${output}")
