# Checks that the families of reports/ include one another only downwards, as ARCHITECTURE.md
# describes: the formula engine (the files directly in reports/) and series/ (its series functions)
# are one layer that may use each other; design/ (the report designer) uses no other family;
# periodend/ uses the engine and series/; output/ (quick reports, report output, the operator's workbooks) uses those and
# periodend/; the registration (ReportCommands) and the tests may use every family.
# Run as a test: cmake -DSOURCE_DIR=... -P this.
cmake_policy(SET CMP0057 NEW)
set(families series design periodend output)
set(allowed_series    engine series)
set(allowed_design    design)
set(allowed_periodend engine series periodend)
set(allowed_output    engine series periodend output)

set(faults "")
foreach(family IN LISTS families)
    file(GLOB_RECURSE sources "${SOURCE_DIR}/reports/${family}/*.h"
                              "${SOURCE_DIR}/reports/${family}/*.cpp")
    list(FILTER sources EXCLUDE REGEX "/tests/")
    foreach(source IN LISTS sources)
        file(STRINGS "${source}" includes REGEX "^#include \"reports/")
        foreach(line IN LISTS includes)
            if(line MATCHES "^#include \"reports/([a-z]+)/")
                set(used "${CMAKE_MATCH_1}")
            else()
                set(used "engine")
            endif()
            if(NOT used IN_LIST allowed_${family})
                file(RELATIVE_PATH rel "${SOURCE_DIR}" "${source}")
                string(APPEND faults "  ${rel} includes reports/${used}\n")
            endif()
        endforeach()
    endforeach()
endforeach()
if(faults)
    message(FATAL_ERROR "Includes against the families of reports/ (see ARCHITECTURE.md):\n${faults}")
endif()
