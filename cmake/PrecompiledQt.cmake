# Qt's widget headers, compiled once per build directory and reused by every C++
# target that builds on Qt Widgets, and with Qt Test's by every one that builds on
# that too. Most of a small unit's compile time goes into these headers, and the
# suite has many small units and test programs.
#
# A target can only reuse the header if it is compiled with the same flags and
# macros as vornpch; GCC quietly ignores a header that does not fit (and says so
# with -Winvalid-pch), so a mismatch costs time, never correctness.
option(VORN_PRECOMPILE_QT "Precompile Qt's widget headers once for all targets" ON)

if(VORN_PRECOMPILE_QT)
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Winvalid-pch>)
    # vornpch_Widgets and vornpch_Test: each made from an empty unit.
    file(WRITE ${CMAKE_BINARY_DIR}/vornpch.cpp "// The precompiled Qt headers are made from this unit.\n")
    add_library(vornpch_Widgets OBJECT ${CMAKE_BINARY_DIR}/vornpch.cpp)
    target_link_libraries(vornpch_Widgets PRIVATE Qt${QT_VERSION_MAJOR}::Widgets)
    target_precompile_headers(vornpch_Widgets PRIVATE <QtWidgets/QtWidgets>)
    # Qt 6's Test defines QT_TESTCASE_BUILDDIR as each target's own folder, which
    # no header made once can match: there the tests reuse the widget headers only.
    if(BUILD_TESTING AND VORN_QT STREQUAL "5")
        add_library(vornpch_Test OBJECT ${CMAKE_BINARY_DIR}/vornpch.cpp)
        target_link_libraries(vornpch_Test PRIVATE Qt${QT_VERSION_MAJOR}::Widgets Qt${QT_VERSION_MAJOR}::Test)
        target_precompile_headers(vornpch_Test PRIVATE <QtWidgets/QtWidgets> <QtTest/QtTest>)
    endif()
endif()

# Whether a target links the Qt module `module` (Widgets, Test), directly or
# through the suite's own libraries.
function(vorn_links_qt target module result)
    set(found FALSE)
    get_target_property(libraries ${target} LINK_LIBRARIES)
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    foreach(library ${libraries} ${interface})
        if(library STREQUAL "Qt${QT_VERSION_MAJOR}::${module}")
            set(found TRUE)
        elseif(TARGET ${library} AND NOT library MATCHES "^Qt")
            get_target_property(imported ${library} IMPORTED)
            if(NOT imported)
                vorn_links_qt(${library} ${module} below)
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

# Every C++ target below `dir` that builds on Qt Widgets reuses the headers of the
# Qt modules it links; called once at the end of the top-level list, so that tests
# and tools added later take part without a line of their own.
function(vorn_precompile_qt dir)
    if(NOT VORN_PRECOMPILE_QT)
        return()
    endif()
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(target MATCHES "^vornpch_" OR NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|MODULE_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$")
            continue()
        endif()
        get_target_property(sources ${target} SOURCES)
        set(units ${sources})
        list(FILTER units INCLUDE REGEX "\\.cpp$")
        vorn_links_qt(${target} Widgets widgets)
        if(NOT units OR NOT widgets)
            continue()
        endif()
        vorn_links_qt(${target} Test test)
        if(test AND TARGET vornpch_Test)
            target_precompile_headers(${target} REUSE_FROM vornpch_Test)
        else()
            target_precompile_headers(${target} REUSE_FROM vornpch_Widgets)
        endif()
        # Loading the headers costs more than the unit of moc's output saves when
        # no header of the target needs moc (the tests include theirs in the unit).
        set(moc FALSE)
        set(headers ${sources})
        list(FILTER headers INCLUDE REGEX "\\.h$")
        get_target_property(source_dir ${target} SOURCE_DIR)
        foreach(header ${headers})
            if(NOT IS_ABSOLUTE ${header})
                set(header ${source_dir}/${header})
            endif()
            file(STRINGS ${header} macros REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
            if(macros)
                set(moc TRUE)
            endif()
        endforeach()
        if(NOT moc)
            get_target_property(binary_dir ${target} BINARY_DIR)
            set_property(SOURCE ${binary_dir}/${target}_autogen/mocs_compilation.cpp TARGET_DIRECTORY ${target}
                         PROPERTY SKIP_PRECOMPILE_HEADERS ON)
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir ${subdirs})
        vorn_precompile_qt(${subdir})
    endforeach()
endfunction()
