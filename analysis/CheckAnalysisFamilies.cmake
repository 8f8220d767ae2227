# Checks the families of analysis/ that ARCHITECTURE.md describes: the sources of a family's
# sub-folder include analysis headers only of the families it may use (its own, and shared/ once
# there is one), a rules unit (a source of analysis_logic, or its header) never includes the
# header of a window-side unit nor a header of books/ that is window-side, and nothing of
# analysis/ is included from core/ or books/.
# Run as a test: cmake -DSOURCE_DIR=... -DLOGIC_SOURCES=a.cpp|b.cpp -DUI_SOURCES=... -P this.
cmake_policy(SET CMP0057 NEW)
set(families summary)
set(allowed_summary summary shared)
list(APPEND families taccount fixedassets)
set(allowed_taccount taccount shared)
set(allowed_fixedassets fixedassets shared)

set(root "${SOURCE_DIR}/analysis")
string(REPLACE "|" ";" logic_sources "${LOGIC_SOURCES}")
string(REPLACE "|" ";" ui_sources "${UI_SOURCES}")

set(faults "")
foreach(family IN LISTS families)
    file(GLOB sources "${root}/${family}/*.h" "${root}/${family}/*.cpp")
    foreach(source IN LISTS sources)
        file(STRINGS "${source}" includes REGEX "^#include \"analysis/")
        foreach(line IN LISTS includes)
            if(line MATCHES "^#include \"analysis/([a-z]+)/")
                set(used "${CMAKE_MATCH_1}")
            else()
                set(used "(the folder itself)")
            endif()
            if(NOT used IN_LIST allowed_${family})
                file(RELATIVE_PATH rel "${SOURCE_DIR}" "${source}")
                string(APPEND faults "  ${rel} includes analysis/${used}\n")
            endif()
        endforeach()
    endforeach()
endforeach()

set(window_headers "")
foreach(source IN LISTS ui_sources)
    string(REGEX REPLACE "\\.cpp$" ".h" header "${source}")
    list(APPEND window_headers "analysis/${header}")
endforeach()
foreach(source IN LISTS logic_sources)
    string(REGEX REPLACE "\\.cpp$" ".h" header "${source}")
    foreach(file IN ITEMS "${root}/${source}" "${root}/${header}")
        if(NOT EXISTS "${file}")
            continue()
        endif()
        file(STRINGS "${file}" includes REGEX "^#include \"")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" used "${line}")
            if(used IN_LIST window_headers OR used MATCHES "(Widget|Window|Dialog|Ui|Links|Commands)\\.h$"
               OR used MATCHES "^(analysis|books)/.*/My[A-Za-z0-9_]+\\.h$")
                file(RELATIVE_PATH rel "${SOURCE_DIR}" "${file}")
                string(APPEND faults "  ${rel} (a rules unit) includes the window-side ${used}\n")
            endif()
        endforeach()
    endforeach()
endforeach()

# The lower folders never reach up into analysis/.
file(GLOB_RECURSE lower "${SOURCE_DIR}/core/*.h" "${SOURCE_DIR}/core/*.cpp"
                        "${SOURCE_DIR}/books/*.h" "${SOURCE_DIR}/books/*.cpp")
foreach(source IN LISTS lower)
    file(STRINGS "${source}" includes REGEX "^#include \"analysis/")
    if(includes)
        file(RELATIVE_PATH rel "${SOURCE_DIR}" "${source}")
        string(APPEND faults "  ${rel} includes analysis/\n")
    endif()
endforeach()

if(faults)
    message(FATAL_ERROR "Includes against the families of analysis/ (see ARCHITECTURE.md):\n${faults}")
endif()
