# The browser page: zuno.js, zuno.wasm, zuno.worker.js, zuno.data (the packaged data folder with
# the fonts the game names) and index.html, gathered in ZUNO_WEB_OUTPUT_DIR.
set(ZUNO_WEB_OUTPUT_DIR "${PROJECT_BINARY_DIR}/page" CACHE PATH "Where the page is gathered")

# The font files the text engine names; the page has no system folders to find them in.
file(STRINGS ${PROJECT_SOURCE_DIR}/engine/render/Text.cpp font_lines REGEX "\"/usr/share/fonts/[^\"]+\\.(ttf|otf)\"")
set(fonts)
foreach(line IN LISTS font_lines)
  string(REGEX MATCH "/usr/share/fonts/[^\"]+\\.(ttf|otf)" font "${line}")
  list(APPEND fonts "${font}")
endforeach()
list(REMOVE_DUPLICATES fonts)
file(GLOB_RECURSE data_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/data/*)
add_custom_command(OUTPUT ${ZUNO_PACKAGED_DATA_DIR}/.copied
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/data ${ZUNO_PACKAGED_DATA_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZUNO_PACKAGED_DATA_DIR}/fonts
  COMMAND ${CMAKE_COMMAND} -E copy ${fonts} ${ZUNO_PACKAGED_DATA_DIR}/fonts/
  COMMAND ${CMAKE_COMMAND} -E touch ${ZUNO_PACKAGED_DATA_DIR}/.copied
  DEPENDS ${data_files} ${fonts}
  COMMENT "Gathering the page's data" VERBATIM)
add_custom_target(zuno_web_data DEPENDS ${ZUNO_PACKAGED_DATA_DIR}/.copied)
add_dependencies(zuno zuno_web_data)

set_target_properties(zuno PROPERTIES SUFFIX ".js")
# The frame loop keeps its desktop shape: Asyncify lets it wait for the page at the host's end
# of frame (engine/platform/web/Host.cpp).
target_link_options(zuno PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=131072
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
  -sPTHREAD_POOL_SIZE=4 -sEXIT_RUNTIME=1 -sFORCE_FILESYSTEM=1 -sENVIRONMENT=web,worker
  -sEXPORTED_RUNTIME_METHODS=FS -lidbfs.js "SHELL:--js-library ${PROJECT_SOURCE_DIR}/web/library.js"
  "SHELL:--preload-file ${ZUNO_PACKAGED_DATA_DIR}@/data")
set_property(TARGET zuno APPEND PROPERTY LINK_DEPENDS ${ZUNO_PACKAGED_DATA_DIR}/.copied ${PROJECT_SOURCE_DIR}/web/index.html
  ${PROJECT_SOURCE_DIR}/web/library.js)
add_custom_command(TARGET zuno POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZUNO_WEB_OUTPUT_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE_DIR:zuno>/zuno.js $<TARGET_FILE_DIR:zuno>/zuno.wasm
          $<TARGET_FILE_DIR:zuno>/zuno.worker.js $<TARGET_FILE_DIR:zuno>/zuno.data
          ${PROJECT_SOURCE_DIR}/web/index.html ${ZUNO_WEB_OUTPUT_DIR}/
  VERBATIM)
