# The browser build: Debian's Emscripten, with the libraries that scripts/web-libs built from
# Debian's source packages in ZUNO_WEB_PREFIX.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
if(NOT ZUNO_WEB_PREFIX AND DEFINED ENV{ZUNO_WEB_PREFIX})
  set(ZUNO_WEB_PREFIX "$ENV{ZUNO_WEB_PREFIX}")
endif()
set(ZUNO_WEB_PREFIX "${ZUNO_WEB_PREFIX}" CACHE PATH "Libraries built for the browser (scripts/web-libs)")
list(APPEND CMAKE_FIND_ROOT_PATH "${ZUNO_WEB_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${ZUNO_WEB_PREFIX}")
