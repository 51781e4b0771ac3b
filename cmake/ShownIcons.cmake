# cmake -DOUTPUT=file.cpp -DDIR=menu/icons/shown -P ShownIcons.cmake: the
# pre-scaled icons NAME@WxH.rgba as the table of pixels that shownicons.cpp reads.
file(GLOB FILES ${DIR}/*.rgba)
list(SORT FILES)
set(arrays "")
set(entries "")
set(count 0)
foreach(file IN LISTS FILES)
    get_filename_component(full ${file} NAME)
    if(NOT full MATCHES "^([a-z]+)@([0-9]+)x([0-9]+)\\.rgba$")
        message(FATAL_ERROR "${file}: not NAME@WIDTHxHEIGHT.rgba")
    endif()
    set(name "${CMAKE_MATCH_1}.png")
    set(width ${CMAKE_MATCH_2})
    set(height ${CMAKE_MATCH_3})
    file(READ ${file} hex HEX)
    string(LENGTH "${hex}" digits)
    math(EXPR bytes "${digits} / 2")
    math(EXPR expected "${width} * ${height} * 4")
    if(NOT bytes EQUAL expected)
        message(FATAL_ERROR "${file}: ${bytes} bytes, not the ${expected} of its size")
    endif()
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
    string(APPEND arrays "alignas(4) static const unsigned char icon${count}[] = {\n    ${hex}\n};\n")
    string(APPEND entries "    { \"${name}\", ${width}, ${height}, icon${count} },\n")
    math(EXPR count "${count} + 1")
endforeach()
file(WRITE ${OUTPUT}.part "// Made by cmake/ShownIcons.cmake from menu/icons/shown.
#include \"shownicons.h\"

${arrays}
const ShownIcons::File ShownIcons::files[] = {
${entries}    { nullptr, 0, 0, nullptr },
};
const int ShownIcons::fileCount = ${count};
")
file(RENAME ${OUTPUT}.part ${OUTPUT})
