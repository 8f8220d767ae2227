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

# tavrix_x11_ui_tests(<folder> <class>): the Qt Test class <class> of <folder>_ui_tests run under
# a real X server of its own (tests/support/run-under-x.sh), once with each window manager
# (openbox, fluxbox, xfwm4, metacity) managing its windows and once with none; skipped where the X
# tools are not installed.
function(tavrix_x11_ui_tests folder cls)
    if(NOT TAVRIX_BUILD_TESTS)
        return()
    endif()
    foreach(wm openbox fluxbox xfwm4 metacity none)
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
