# Writes OUTPUT, a C++ source that defines `const ZB_EmbeddedFile NAME` holding the
# bytes of INPUT. Run as a script: cmake -DNAME=.. -DINPUT=.. -DOUTPUT=.. -P embed.cmake
if(NOT NAME OR NOT INPUT OR NOT OUTPUT)
  message(FATAL_ERROR "embed.cmake needs NAME, INPUT and OUTPUT")
endif()
if(NOT EXISTS "${INPUT}")
  message(FATAL_ERROR "embed.cmake: ${INPUT} does not exist")
endif()
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
if(size EQUAL 0)
  message(FATAL_ERROR "embed.cmake: ${INPUT} is empty")
endif()
# Sixteen bytes to a line.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
get_filename_component(file "${INPUT}" NAME)
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${file} by cmake/embed.cmake; do not edit.\n"
  "#include \"assets.h\"\n\n"
  "static const uint8_t ${NAME}_bytes[${size}] = {\n    ${bytes}\n};\n\n"
  "extern const ZB_EmbeddedFile ${NAME} = {${NAME}_bytes, ${size}};\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
