# Shared build helpers: component discovery, the dist/ installation tree, tests and modules.

set(ZT_DIST_DIR ${CMAKE_BINARY_DIR}/dist)
set(ZT_COMMON_BIN ${ZT_DIST_DIR}/common/bin)
set(ZT_TOOLKIT_DIR ${ZT_DIST_DIR}/sam8)
set(ZT_TOOLKIT_BIN ${ZT_TOOLKIT_DIR}/bin)

# Adds each named folder: the folder itself when it has a CMakeLists.txt, otherwise every
# child folder that has one (recursively by the same rule), in name order.
function(zt_add_components)
    foreach(dir IN LISTS ARGN)
        set(abs ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
        if(EXISTS ${abs}/CMakeLists.txt)
            add_subdirectory(${dir})
        elseif(IS_DIRECTORY ${abs})
            file(GLOB children RELATIVE ${abs} CONFIGURE_DEPENDS ${abs}/*)
            list(SORT children)
            set(sub)
            foreach(child IN LISTS children)
                if(IS_DIRECTORY ${abs}/${child} AND NOT child STREQUAL "test")
                    list(APPEND sub ${dir}/${child})
                endif()
            endforeach()
            if(sub)
                zt_add_components(${sub})
            endif()
        endif()
    endforeach()
endfunction()

# Places a deliverable in the installation tree: AREA is "common" (common/bin) or
# "toolkit" (sam8/bin).
function(zt_deliverable target area)
    if(area STREQUAL "common")
        set(dest ${ZT_COMMON_BIN})
    elseif(area STREQUAL "toolkit")
        set(dest ${ZT_TOOLKIT_BIN})
    else()
        message(FATAL_ERROR "zt_deliverable: unknown area '${area}'")
    endif()
    set_target_properties(${target} PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${dest}
        LIBRARY_OUTPUT_DIRECTORY ${dest}
        BUILD_RPATH "$ORIGIN"
        INSTALL_RPATH "$ORIGIN")
endfunction()

# A library loaded at run time: "<name>.so" with hidden symbols and no undefined references,
# exporting only its extern "C" entries.
function(zt_add_module target)
    add_library(${target} MODULE ${ARGN})
    set_target_properties(${target} PROPERTIES
        PREFIX ""
        CXX_VISIBILITY_PRESET hidden
        C_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    target_link_options(${target} PRIVATE -Wl,--no-undefined -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/module.map)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/module.map)
endfunction()

# zt_add_test(name source... [LIBS lib...])
# A GoogleTest program registered with CTest test by test. Tests find the source tree and the
# installation tree through ZT_SOURCE_DIR and ZT_DIST_DIR; each test process has a configuration
# folder of its own (platform/testmain).
function(zt_add_test name)
    cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
    add_executable(${name} ${T_UNPARSED_ARGUMENTS})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock zt_test_main Threads::Threads)
    target_compile_definitions(${name} PRIVATE
        ZT_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        ZT_DIST_DIR="${ZT_DIST_DIR}"
        ZT_TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    # One variable only: gtest_discover_tests splits a list of them into separate property
    # names, so a second one would be lost. The tests know the installation tree from the
    # compile definition above. The label names the program, so that a run can pick the tests
    # of some programs (ctest -L), as `./build.sh tsan` does.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS ${name})
endfunction()
