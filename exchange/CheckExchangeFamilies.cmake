# Checks that the families of exchange/ include one another only downwards, as ARCHITECTURE.md
# describes: format/ uses no other family, sheets/ uses format/, vouchersheet/ uses format/,
# fullexport/ the three of them, voucherimport/ no other family, tableimport/ voucherimport/
# (the import context and the shared checks); the registration
# (ExchangeCommands) and the tests may use every family; and no rules unit (a unit listed under
# exchange_logic) includes a window of the folder.  Run as a test: cmake -DSOURCE_DIR=... -P this.
cmake_policy(SET CMP0057 NEW)
set(families format sheets vouchersheet fullexport voucherimport tableimport)
set(allowed_format format)
set(allowed_sheets format sheets)
set(allowed_vouchersheet format vouchersheet)
set(allowed_fullexport format sheets vouchersheet fullexport)
set(allowed_voucherimport voucherimport)
set(allowed_tableimport voucherimport tableimport)

set(faults "")
foreach(family IN LISTS families)
    file(GLOB_RECURSE sources "${SOURCE_DIR}/exchange/${family}/*.h"
                              "${SOURCE_DIR}/exchange/${family}/*.cpp")
    list(FILTER sources EXCLUDE REGEX "/tests/")
    foreach(source IN LISTS sources)
        file(STRINGS "${source}" includes REGEX "^#include \"exchange/")
        get_filename_component(stem "${source}" NAME_WE)
        foreach(line IN LISTS includes)
            if(line MATCHES "^#include \"exchange/([a-z]+)/([A-Za-z0-9_]+)")
                set(used "${CMAKE_MATCH_1}")
                set(header "${CMAKE_MATCH_2}")
            else()
                set(used "(the folder itself)")
                set(header "")
            endif()
            file(RELATIVE_PATH rel "${SOURCE_DIR}" "${source}")
            if(NOT used IN_LIST allowed_${family})
                string(APPEND faults "  ${rel} includes exchange/${used}/\n")
            elseif(header MATCHES "^My" AND NOT stem MATCHES "^My")
                string(APPEND faults "  ${rel}, a rules unit, includes the window ${header}\n")
            endif()
        endforeach()
    endforeach()
endforeach()
if(faults)
    message(FATAL_ERROR "Includes against the families of exchange/ (see ARCHITECTURE.md):\n${faults}")
endif()
