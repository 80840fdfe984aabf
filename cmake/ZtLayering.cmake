# The build's check that libraries depend one way and only on what they list. Called once, at
# the end of the top-level CMakeLists.txt, when every target exists:
# - every static library is linked a second time as a shared library, from the objects it
#   already built, with -Wl,--no-undefined: a symbol that neither the library nor the libraries
#   it lists define fails the build. Libraries under a folder that cmake/layers.txt declares a
#   "unit" are linked together, as one.
# - every shared or run-time loaded library is linked with -Wl,--no-undefined itself.
#   The sanitizer builds leave the second links out (ZT_LINK_CHECK OFF): they prove nothing the
#   ordinary build does not, and with sanitizers and full debug information they fill the disk.
# - the libraries, their folders, sources and listed dependencies are written to
#   layering/libraries.tsv in the build folder, where the CTest test "layering" reads them and
#   checks the include graph against the layers (cmake/check_layering.py).

# zt_include_only(target lib...)
# TARGET uses only headers of each LIB (header templates, or interfaces it implements or calls
# through virtual functions), so it lists LIB without linking it: the include check counts LIB
# as listed, and the link check, which does not link LIB, proves no symbol of LIB is needed.
function(zt_include_only target)
    set_property(TARGET ${target} APPEND PROPERTY ZT_INCLUDE_ONLY ${ARGN})
endfunction()

# Every target defined in DIR and the folders below it.
function(_zt_targets_below dir out)
    get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        _zt_targets_below(${sub} below)
        list(APPEND found ${below})
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# The folders cmake/layers.txt declares units, relative to the source tree.
function(_zt_layering_units out)
    file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/layers.txt lines REGEX "^unit[ \t]")
    set(units)
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^unit[ \t]+([^ \t#]+).*$" "\\1" folder "${line}")
        list(APPEND units ${folder})
    endforeach()
    set(${out} ${units} PARENT_SCOPE)
endfunction()

# The unit folder DIR (absolute) lies in, or "" when it lies in none.
function(_zt_unit_of dir units out)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
    set(found "")
    foreach(unit IN LISTS units)
        if(rel STREQUAL unit OR rel MATCHES "^${unit}/")
            set(found ${unit})
        endif()
    endforeach()
    set(${out} "${found}" PARENT_SCOPE)
endfunction()

# A shared library made of TARGETS' objects and linked against what they list, with no
# undefined symbol allowed. Built with everything else, so a missing dependency fails the build.
function(_zt_link_check name)
    set(objects)
    foreach(t IN LISTS ARGN)
        list(APPEND objects $<TARGET_OBJECTS:${t}>)
    endforeach()
    add_library(${name} SHARED ${objects})
    target_link_libraries(${name} PRIVATE ${ARGN})
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
    set_target_properties(${name} PROPERTIES
        AUTOMOC OFF AUTOUIC OFF AUTORCC OFF
        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/layering)
endfunction()

option(ZT_LINK_CHECK "Link every static library a second time, with no undefined symbol allowed" ON)

function(zt_check_layering)
    _zt_targets_below(${PROJECT_SOURCE_DIR} targets)
    _zt_layering_units(units)
    set(table "")
    set(unit_members)
    foreach(t IN LISTS targets)
        get_target_property(type ${t} TYPE)
        if(NOT type MATCHES "^(STATIC|SHARED|MODULE|OBJECT)_LIBRARY$|^EXECUTABLE$")
            continue()
        endif()
        get_target_property(dir ${t} SOURCE_DIR)
        get_target_property(sources ${t} SOURCES)
        get_target_property(links ${t} LINK_LIBRARIES)
        get_target_property(include_only ${t} ZT_INCLUDE_ONLY)
        if(NOT links)
            set(links "")
        endif()
        if(include_only)
            list(APPEND links ${include_only})
        endif()
        # Generator expressions (objects of another target, conditions) name no file here.
        list(FILTER sources EXCLUDE REGEX "\\$<")
        list(FILTER links EXCLUDE REGEX "\\$<")
        set(named)
        foreach(link IN LISTS links)
            if(TARGET ${link})
                get_target_property(aliased ${link} ALIASED_TARGET)
                if(aliased)
                    set(link ${aliased})
                endif()
            endif()
            list(APPEND named ${link})
        endforeach()
        set(links ${named})
        list(JOIN sources "|" sources)
        list(JOIN links "|" links)
        string(APPEND table "${t}\t${type}\t${dir}\t${sources}\t${links}\n")

        if(type STREQUAL "STATIC_LIBRARY")
            _zt_unit_of(${dir} "${units}" unit)
            if(unit)
                string(MAKE_C_IDENTIFIER ${unit} id)
                list(APPEND unit_members_${id} ${t})
                list(APPEND unit_ids ${id})
            elseif(ZT_LINK_CHECK)
                _zt_link_check(${t}_linkcheck ${t})
            endif()
        elseif(type MATCHES "^(SHARED|MODULE)_LIBRARY$")
            target_link_options(${t} PRIVATE -Wl,--no-undefined)
        endif()
    endforeach()
    if(unit_ids AND ZT_LINK_CHECK)
        list(REMOVE_DUPLICATES unit_ids)
    else()
        set(unit_ids)
    endif()
    foreach(id IN LISTS unit_ids)
        _zt_link_check(${id}_linkcheck ${unit_members_${id}})
    endforeach()
    file(WRITE ${CMAKE_BINARY_DIR}/layering/libraries.tsv "${table}")

    add_test(NAME layering
        COMMAND python3 ${PROJECT_SOURCE_DIR}/cmake/check_layering.py
            --root ${PROJECT_SOURCE_DIR}
            --layers ${PROJECT_SOURCE_DIR}/cmake/layers.txt
            --libraries ${CMAKE_BINARY_DIR}/layering/libraries.tsv
            --build ${CMAKE_BINARY_DIR})
    add_test(NAME layering_check_test
        COMMAND python3 -B -m unittest discover -s ${PROJECT_SOURCE_DIR}/cmake/test -p "*_test.py")
endfunction()
