# Qt's widget headers, compiled once per build directory and reused by every C++
# target that builds on Qt Widgets. Most of a unit's compile time goes into these
# headers, and the suite has many small units and test programs.
#
# A target can only reuse the header if it is compiled with the same flags and
# macros as vornpch; GCC quietly ignores a header that does not fit (and says so
# with -Winvalid-pch), so a mismatch costs time, never correctness.
option(VORN_PRECOMPILE_QT "Precompile Qt's widget headers once for all targets" ON)

if(VORN_PRECOMPILE_QT)
    file(WRITE ${CMAKE_BINARY_DIR}/vornpch.cpp "// The precompiled Qt headers are made from this unit.\n")
    add_library(vornpch OBJECT ${CMAKE_BINARY_DIR}/vornpch.cpp)
    target_link_libraries(vornpch PRIVATE Qt${QT_VERSION_MAJOR}::Widgets)
    target_precompile_headers(vornpch PRIVATE <QtWidgets/QtWidgets>)
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Winvalid-pch>)
endif()

# Whether a target links Qt Widgets, directly or through the suite's own libraries.
function(vorn_links_widgets target result)
    set(found FALSE)
    get_target_property(libraries ${target} LINK_LIBRARIES)
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    foreach(library ${libraries} ${interface})
        if(library STREQUAL "Qt${QT_VERSION_MAJOR}::Widgets")
            set(found TRUE)
        elseif(TARGET ${library} AND NOT library MATCHES "^Qt")
            get_target_property(imported ${library} IMPORTED)
            if(NOT imported)
                vorn_links_widgets(${library} below)
                if(below)
                    set(found TRUE)
                endif()
            endif()
        endif()
        if(found)
            break()
        endif()
    endforeach()
    set(${result} ${found} PARENT_SCOPE)
endfunction()

# Every C++ target below `dir` that builds on Qt Widgets reuses vornpch; called once
# at the end of the top-level list, so that tests and tools added later take part
# without a line of their own.
function(vorn_precompile_qt dir)
    if(NOT VORN_PRECOMPILE_QT)
        return()
    endif()
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(target STREQUAL "vornpch" OR NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|MODULE_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$")
            continue()
        endif()
        get_target_property(sources ${target} SOURCES)
        list(FILTER sources INCLUDE REGEX "\\.cpp$")
        vorn_links_widgets(${target} widgets)
        if(sources AND widgets)
            target_precompile_headers(${target} REUSE_FROM vornpch)
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir ${subdirs})
        vorn_precompile_qt(${subdir})
    endforeach()
endfunction()
