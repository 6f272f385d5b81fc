# cmake -DPROGRAM=path -DFUNCTION=fn -DROWS="row|row..." -P RowsRegistered.cmake
# Fails unless the data rows of test function fn in PROGRAM are exactly those
# registered as CTest entries: a row added to the table but not to the list
# would never run.
execute_process(COMMAND "${PROGRAM}" -datatags OUTPUT_VARIABLE out RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} -datatags failed (${status})")
endif()
string(REPLACE "\n" ";" lines "${out}")
set(found "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[^ ]+ ${FUNCTION} (.+)$")
    list(APPEND found "${CMAKE_MATCH_1}")
  endif()
endforeach()
string(REPLACE "|" ";" registered "${ROWS}")
if(NOT found STREQUAL registered)
  message(FATAL_ERROR "rows of ${FUNCTION}: ${found}\nregistered as tests: ${registered}")
endif()
