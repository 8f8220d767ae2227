# One subsystem folder builds <folder>_logic (Qt Core at most, never Widgets) and <folder>_ui
# (the windows), and, when tests are on, one GoogleTest executable for the logic and one
# Qt Test executable for the windows.  CTest lists every test case of both.

# tavrix_logic_library(<folder> SOURCES ... LIBS ...)
function(tavrix_logic_library folder)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${folder}_logic STATIC ${ARG_SOURCES})
    target_include_directories(${folder}_logic PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${folder}_logic PUBLIC Qt6::Core ${ARG_LIBS})
endfunction()

# tavrix_ui_library(<folder> SOURCES ... LIBS ...)
function(tavrix_ui_library folder)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${folder}_ui STATIC ${ARG_SOURCES})
    target_include_directories(${folder}_ui PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${folder}_ui PUBLIC ${folder}_logic Qt6::Widgets ${ARG_LIBS})
endfunction()

# tavrix_logic_tests(<folder> SOURCES ... LIBS ...): GoogleTest cases, each one a CTest test.
function(tavrix_logic_tests folder)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    if(NOT TAVRIX_BUILD_TESTS)
        return()
    endif()
    add_executable(${folder}_logic_tests ${ARG_SOURCES})
    target_link_libraries(${folder}_logic_tests PRIVATE ${folder}_logic test_support_logic
                          GTest::gtest GTest::gmock ${ARG_LIBS})
    # The test main chooses the offscreen platform and the test helpers know the source and
    # build trees, so the cases need no environment of their own.
    gtest_discover_tests(${folder}_logic_tests
        TEST_PREFIX "${folder}."
        DISCOVERY_TIMEOUT 60)
endfunction()

# tavrix_ui_tests(<folder> SOURCES ... CLASSES ... LIBS ...): Qt Test classes registered with
# TAVRIX_QTEST in the sources; CTest runs each class as its own test on the offscreen platform.
function(tavrix_ui_tests folder)
    cmake_parse_arguments(ARG "" "" "SOURCES;CLASSES;LIBS" ${ARGN})
    if(NOT TAVRIX_BUILD_TESTS)
        return()
    endif()
    add_executable(${folder}_ui_tests ${ARG_SOURCES})
    target_link_libraries(${folder}_ui_tests PRIVATE ${folder}_ui test_support_ui Qt6::Test ${ARG_LIBS})
    foreach(cls IN LISTS ARG_CLASSES)
        add_test(NAME ${folder}_ui.${cls} COMMAND ${folder}_ui_tests ${cls})
        set_tests_properties(${folder}_ui.${cls} PROPERTIES
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TAVRIX_SOURCE_DIR=${CMAKE_SOURCE_DIR};TAVRIX_BINARY_DIR=${CMAKE_BINARY_DIR}")
    endforeach()
endfunction()

# tavrix_x11_ui_tests(<folder> <class> [<window manager>...]): the Qt Test class <class> of
# <folder>_ui_tests run under a real X server of its own (tests/support/run-under-x.sh), once with
# each window manager named managing its windows (by default openbox, fluxbox, xfwm4, metacity, and
# none); skipped where the X tools are not installed.
function(tavrix_x11_ui_tests folder cls)
    if(NOT TAVRIX_BUILD_TESTS)
        return()
    endif()
    set(managers ${ARGN})
    if(NOT managers)
        set(managers openbox fluxbox xfwm4 metacity none)
    endif()
    foreach(wm IN LISTS managers)
        add_test(NAME ${folder}_ui.${cls}.${wm}
                 COMMAND ${CMAKE_SOURCE_DIR}/tests/support/run-under-x.sh --window-manager ${wm}
                         $<TARGET_FILE:${folder}_ui_tests> ${cls})
        set_tests_properties(${folder}_ui.${cls}.${wm} PROPERTIES
            SKIP_RETURN_CODE 77
            TIMEOUT 600
            ENVIRONMENT
                "TAVRIX_SOURCE_DIR=${CMAKE_SOURCE_DIR};TAVRIX_BINARY_DIR=${CMAKE_BINARY_DIR}")
    endforeach()
endfunction()

# tavrix_soffice_tests(<folder> [LOGIC <regex>...] [TESTS <test>...]): the tests of <folder> that
# run LibreOffice (soffice), which ctest runs one at a time (RESOURCE_LOCK soffice) so that each
# test's deadline counts from its own start, never its wait for its turn, and tells so
# (TAVRIX_SOFFICE_QUEUED; tests/support/SofficeRuns.h refuses a test under ctest its turn without
# it).  LOGIC: regular expressions matching the whole "<Suite>.<Case>" of GoogleTest cases of
# <folder>_logic_tests (listed once the program is built); TESTS: CTest names of tests registered
# by name.
function(tavrix_soffice_tests folder)
    cmake_parse_arguments(ARG "" "" "LOGIC;TESTS" ${ARGN})
    if(NOT TAVRIX_BUILD_TESTS)
        return()
    endif()
    set(queued RESOURCE_LOCK soffice ENVIRONMENT_MODIFICATION TAVRIX_SOFFICE_QUEUED=set:1)
    if(ARG_TESTS)
        set_tests_properties(${ARG_TESTS} PROPERTIES ${queued})
    endif()
    if(ARG_LOGIC)
        # Run by ctest after the file that lists the cases (gtest_discover_tests).
        list(JOIN ARG_LOGIC "|" cases)
        set(script "${CMAKE_CURRENT_BINARY_DIR}/${folder}_soffice_tests.cmake")
        file(WRITE "${script}"
            "foreach(test IN LISTS ${folder}_logic_tests_TESTS)\n"
            "    if(test MATCHES [==[^${folder}\\.(${cases})$]==])\n"
            "        set_tests_properties(\"\${test}\" PROPERTIES RESOURCE_LOCK soffice\n"
            "                             ENVIRONMENT_MODIFICATION TAVRIX_SOFFICE_QUEUED=set:1)\n"
            "    endif()\n"
            "endforeach()\n")
        set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
    endif()
endfunction()
