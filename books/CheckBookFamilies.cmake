# Checks that the window families of books/ include one another only downwards, as
# ARCHITECTURE.md describes: toolkit/ uses no other family, voucherdisplay/ uses the toolkit,
# ledgers/ uses both; balances/, voucherlist/, linkedquery/, multicolumn/, summaries/ and
# ledgerprint/ use those three and not each other; bookworkbooks/ writes the workbooks of
# balances/, multicolumn/ and summaries/ from what they hand over; the registration (BookCommands)
# and the tests may use every family.  Run as a test: cmake -DSOURCE_DIR=... -P this.
cmake_policy(SET CMP0057 NEW)
set(families toolkit voucherdisplay ledgers balances voucherlist linkedquery multicolumn summaries
    ledgerprint bookworkbooks)
set(allowed_toolkit        toolkit)
set(allowed_voucherdisplay toolkit voucherdisplay)
set(allowed_ledgers        toolkit voucherdisplay ledgers)
set(allowed_balances       toolkit voucherdisplay ledgers balances)
set(allowed_voucherlist    toolkit voucherdisplay ledgers voucherlist)
set(allowed_linkedquery    toolkit voucherdisplay ledgers linkedquery)
set(allowed_multicolumn    toolkit voucherdisplay ledgers multicolumn)
set(allowed_summaries      toolkit voucherdisplay ledgers summaries)
set(allowed_ledgerprint    toolkit voucherdisplay ledgers ledgerprint)
set(allowed_bookworkbooks  toolkit voucherdisplay ledgers balances multicolumn summaries
                           bookworkbooks)

set(faults "")
foreach(family IN LISTS families)
    file(GLOB_RECURSE sources "${SOURCE_DIR}/books/${family}/*.h"
                              "${SOURCE_DIR}/books/${family}/*.cpp")
    list(FILTER sources EXCLUDE REGEX "/tests/")
    foreach(source IN LISTS sources)
        file(STRINGS "${source}" includes REGEX "^#include \"books/")
        foreach(line IN LISTS includes)
            if(line MATCHES "^#include \"books/([a-z]+)/")
                set(used "${CMAKE_MATCH_1}")
            else()
                set(used "(the folder itself)")
            endif()
            if(NOT used IN_LIST allowed_${family})
                file(RELATIVE_PATH rel "${SOURCE_DIR}" "${source}")
                string(APPEND faults "  ${rel} includes books/${used}/\n")
            endif()
        endforeach()
    endforeach()
endforeach()
if(faults)
    message(FATAL_ERROR "Includes against the families of books/ (see ARCHITECTURE.md):\n${faults}")
endif()
