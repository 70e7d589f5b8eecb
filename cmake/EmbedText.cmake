# Writes a C++ source that holds a text file as a string_view, so that the program carries the
# file's contents: cmake -DIN=FILE -DOUT=SOURCE -DNAME=zuno::kName -P EmbedText.cmake
file(READ "${IN}" text)
string(FIND "${text}" ")zuno_text\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${IN} holds the text that ends the string it is written into")
endif()
string(REGEX REPLACE "::[^:]*$" "" space "${NAME}")
string(REGEX REPLACE "^.*::" "" variable "${NAME}")
get_filename_component(source "${IN}" NAME)
file(WRITE "${OUT}" "// Made at build time from ${source}; edit that file instead.\n#include <string_view>\n\nnamespace ${space} {\nextern const std::string_view ${variable};\nconst std::string_view ${variable} = R\"zuno_text(${text})zuno_text\";\n}  // namespace ${space}\n")
