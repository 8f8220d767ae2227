# Checks the layering of vouchers/ that ARCHITECTURE.md describes: the voucher engine in
# vouchers/document/ includes neither vouchers/entry/ (the entry window, its dialogs and their
# rules) nor vouchers/print/ (printing), so that imports, the period end and later subsystems
# save vouchers through it without the windows; printing never includes entry/, and entry reaches
# printing only through the registry and core/print/VoucherPrintRequest.h, as the voucher list
# of books/ does.  The data check in vouchers/check/ includes neither entry/ nor print/.  Run as a
# test: cmake -DSOURCE_DIR=... -P this.
set(forbidden_document entry print check)
set(forbidden_print entry check)
set(forbidden_entry print check)
set(forbidden_check entry print)
set(faults "")
foreach(family IN ITEMS document print entry check)
    file(GLOB_RECURSE sources "${SOURCE_DIR}/vouchers/${family}/*.h"
         "${SOURCE_DIR}/vouchers/${family}/*.cpp")
    # Tests may reach anything they check against.
    list(FILTER sources EXCLUDE REGEX "/tests/")
    foreach(source IN LISTS sources)
        foreach(other IN LISTS forbidden_${family})
            file(STRINGS "${source}" includes REGEX "^#include \"vouchers/${other}/")
            foreach(line IN LISTS includes)
                file(RELATIVE_PATH rel "${SOURCE_DIR}" "${source}")
                string(APPEND faults "  ${rel}: ${line}\n")
            endforeach()
        endforeach()
    endforeach()
endforeach()
if(faults)
    message(FATAL_ERROR "Includes against the layering of vouchers/ (see ARCHITECTURE.md):\n${faults}")
endif()
