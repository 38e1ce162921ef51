# cmake -DCHECK=<include_check> -DROOT=<fixture tree> -P ExpectIncludeReport.cmake
# Runs the check over a fixture tree and compares what it reports with the tree's
# expected-report.txt, line for line: an empty one means the tree must pass.
execute_process(COMMAND "${CHECK}" "${ROOT}" RESULT_VARIABLE code OUTPUT_VARIABLE output ERROR_VARIABLE errors)
file(READ "${ROOT}/expected-report.txt" expected)

# The report without its last line (the count).
string(REGEX REPLACE "[^\n]*\n$" "" report "${output}")
if(expected STREQUAL "")
  set(expectedCode 0)
else()
  set(expectedCode 1)
endif()

if(NOT code STREQUAL expectedCode OR NOT report STREQUAL expected)
  message("reported:\n${report}${errors}\nexpected:\n${expected}")
  message(FATAL_ERROR "include_check ${ROOT}: exit ${code} (expected ${expectedCode}), report above")
endif()
