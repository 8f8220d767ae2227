# Checks that the test functions named in FUNCTIONS ("|" between them), each run as a test of its
# own, are every test function of the Qt Test class CLASS of the test program PROGRAM: a function
# added to the class and not to the list would never run.
#   cmake -DPROGRAM=... -DCLASS=... -DFUNCTIONS=a|b|c -P CheckTestFunctions.cmake
execute_process(COMMAND ${PROGRAM} ${CLASS} -functions
                OUTPUT_VARIABLE listed
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${CLASS} -functions failed: ${result}")
endif()
string(REPLACE "()" "" listed "${listed}")
string(REGEX REPLACE "\n+$" "" listed "${listed}")
string(REPLACE "\n" ";" listed "${listed}")
string(REPLACE "|" ";" named "${FUNCTIONS}")
set(missing ${listed})
list(REMOVE_ITEM missing ${named})
set(unknown ${named})
list(REMOVE_ITEM unknown ${listed})
if(missing OR unknown)
    message(FATAL_ERROR "${CLASS}: functions not run as tests: ${missing}; "
                        "named but not in the class: ${unknown}")
endif()
list(LENGTH listed count)
message(STATUS "${CLASS}: all ${count} functions run as tests")
