# Checks the layering of vouchers/ that ARCHITECTURE.md describes: the voucher engine in
# vouchers/document/ never includes a header of vouchers/entry/ (the entry window, its dialogs
# and their rules), so that imports, the period end and later subsystems save vouchers through
# it without the windows.  Run as a test: cmake -DSOURCE_DIR=... -P this.
file(GLOB_RECURSE sources "${SOURCE_DIR}/vouchers/document/*.h"
     "${SOURCE_DIR}/vouchers/document/*.cpp")
# Tests may reach anything they check against.
list(FILTER sources EXCLUDE REGEX "/tests/")
set(faults "")
foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^#include \"vouchers/entry/")
    foreach(line IN LISTS includes)
        file(RELATIVE_PATH rel "${SOURCE_DIR}" "${source}")
        string(APPEND faults "  ${rel}: ${line}\n")
    endforeach()
endforeach()
if(faults)
    message(FATAL_ERROR "vouchers/document/ includes vouchers/entry/ (see ARCHITECTURE.md):\n${faults}")
endif()
