# Checks that every file dialog of the programs is the one of core/base/FileDialogs: Qt's own dialog
# in Chinese, a panel of the window the operator works in (the setup program's a window of its
# own).  A QFileDialog made or its static functions (getOpenFileName and the like, each a window of
# the desktop's own run by exec()) anywhere else, and a Qt print dialog, whose browse button opens
# such a static one, run other than through RunPrintDialog (core/print/PrintDialogs.h), are
# faults.  Tests and benchmarks are not looked at.  Run as a test: cmake -DSOURCE_DIR=... -P this.
file(GLOB folders LIST_DIRECTORIES true "${SOURCE_DIR}/*")
set(sources "")
foreach(folder IN LISTS folders)
    get_filename_component(name "${folder}" NAME)
    if(IS_DIRECTORY "${folder}" AND NOT name MATCHES "^(build.*|\\..*|tests|bench)$")
        file(GLOB_RECURSE found "${folder}/*.h" "${folder}/*.cpp")
        list(APPEND sources ${found})
    endif()
endforeach()
list(APPEND sources "${SOURCE_DIR}/main.cpp")
list(FILTER sources EXCLUDE REGEX "/tests/")

set(faults "")
foreach(source IN LISTS sources)
    file(RELATIVE_PATH rel "${SOURCE_DIR}" "${source}")
    file(READ "${source}" text)
    if(NOT rel STREQUAL "core/base/FileDialogs.cpp" AND text MATCHES "QFileDialog")
        string(APPEND faults "  ${rel} names QFileDialog: use ChooseOpenFile, ChooseSaveFile or "
                             "ChooseExistingFolder (core/base/FileDialogs.h)\n")
    endif()
    if(NOT rel MATCHES "^core/print/PrintDialogs\\." AND text MATCHES "QPrintDialog"
       AND NOT text MATCHES "RunPrintDialog\\(")
        string(APPEND faults "  ${rel} runs a QPrintDialog other than through RunPrintDialog "
                             "(core/print/PrintDialogs.h)\n")
    endif()
endforeach()
if(faults)
    message(FATAL_ERROR
            "File dialogs outside core/base/FileDialogs (see ARCHITECTURE.md):\n${faults}")
endif()
