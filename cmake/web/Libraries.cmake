# The browser build's libraries, under the names the native build finds them by, so that the
# engine's target links the same way on both. Everything is static, from ZUNO_WEB_PREFIX.
set(P "${ZUNO_WEB_PREFIX}")
if(NOT EXISTS "${P}/.complete")
  message(FATAL_ERROR "ZUNO_WEB_PREFIX (${P}) holds no browser libraries: run scripts/web-libs")
endif()
# Every object shares the threads' memory: the libraries were built with -pthread too.
add_compile_options(-pthread -fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-pthread -fexceptions)

function(zuno_web_library name)
  cmake_parse_arguments(A "" "" "INCLUDES;LIBS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${name} SYSTEM INTERFACE ${A_INCLUDES})
  target_link_libraries(${name} INTERFACE ${A_LIBS})
endfunction()

# SDL's own headers first: Emscripten's sysroot holds an older SDL of its own.
zuno_web_library(PkgConfig::SDL2 INCLUDES "${P}/include/SDL2" "${P}/include"
  LIBS "${P}/lib/libSDL2_ttf.a" "${P}/lib/libfreetype.a" "${P}/lib/libSDL2_image.a" "${P}/lib/libSDL2_mixer.a"
       "${P}/lib/libSDL2.a" "${P}/lib/libz.a")
zuno_web_library(PkgConfig::IMGUI INCLUDES "${P}/include/imgui" "${P}/include/stb"
  LIBS "${P}/lib/libimgui.a" "${P}/lib/libstb.a")
zuno_web_library(box2d::box2d INCLUDES "${P}/include" LIBS "${P}/lib/libbox2d.a")
zuno_web_library(SQLite::SQLite3 INCLUDES "${P}/include" LIBS "${P}/lib/libsqlite3.a")
# Header-only, from the machine's Debian packages; fmt as headers too.
zuno_web_library(glm::glm INCLUDES "${P}/include")
zuno_web_library(cereal::cereal INCLUDES "${P}/include")
zuno_web_library(nlohmann_json::nlohmann_json INCLUDES "${P}/include")
zuno_web_library(spdlog::spdlog INCLUDES "${P}/include")
target_compile_definitions(spdlog::spdlog INTERFACE SPDLOG_HEADER_ONLY SPDLOG_FMT_EXTERNAL FMT_HEADER_ONLY)
# The browser's own fetch carries the requests (engine/net/web/NetWorker.cpp): the page links it
# whatever the engine's target names.
add_link_options(-sFETCH=1)
find_package(Threads REQUIRED)
