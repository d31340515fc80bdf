# The browser and node builds (Emscripten): libraries come from
# scripts/web-deps.sh, built from Debian's source packages into one prefix.

set(RINGFOLIO_WEB_DEPS "${PROJECT_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH
  "Prefix that scripts/web-deps.sh installed the web libraries into")
if(NOT EXISTS "${RINGFOLIO_WEB_DEPS}/lib/libsqlite3.a" OR NOT EXISTS "${RINGFOLIO_WEB_DEPS}/lib/libpng16.a")
  message(FATAL_ERROR "No web libraries in ${RINGFOLIO_WEB_DEPS}: run scripts/web-deps.sh first")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${RINGFOLIO_WEB_DEPS}")
list(APPEND CMAKE_PREFIX_PATH "${RINGFOLIO_WEB_DEPS}")

function(ringfolio_web_library name)
  cmake_parse_arguments(arg "" "" "LIBS;INCLUDES;LINK" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(libs)
  foreach(lib IN LISTS arg_LIBS)
    list(APPEND libs "${RINGFOLIO_WEB_DEPS}/lib/lib${lib}.a")
  endforeach()
  set(includes "${RINGFOLIO_WEB_DEPS}/include")
  foreach(dir IN LISTS arg_INCLUDES)
    list(APPEND includes "${RINGFOLIO_WEB_DEPS}/include/${dir}")
  endforeach()
  set_target_properties(${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${includes}"
    INTERFACE_LINK_LIBRARIES "${libs};${arg_LINK}")
endfunction()

ringfolio_web_library(glm::glm)
ringfolio_web_library(nlohmann_json::nlohmann_json)
ringfolio_web_library(SQLite::SQLite3 LIBS sqlite3)
# Everything runs on the page's one thread.
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
ringfolio_web_library(Ringfolio::PNG LIBS png16 z)
# SDL2 (video, touch and audio through its Emscripten back end) and FreeType
# for the front end. The SDL2 folder goes first so that <SDL.h> is ours, not
# the toolchain's own SDL 1 headers.
ringfolio_web_library(Ringfolio::WebFrontendDeps LIBS SDL2 freetype png16 z
  INCLUDES SDL2 freetype2 LINK "-sMIN_WEBGL_VERSION=2;-sMAX_WEBGL_VERSION=2")

# The automation driver and its recordings report bad input by exceptions:
# the engine's own (WebAssembly) exceptions, not the JavaScript emulation,
# which wraps every call that may throw in a JS trampoline.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# clang 14 still offers coroutines as the experimental TS; say so once.
add_compile_options(-Wno-deprecated-experimental-coroutine)

# Tests under node: the host's files (for content and temporary folders),
# its environment, and room to grow. Node is not the game's executable, so
# the tests are told where the content is.
set(RINGFOLIO_NODE_LINK_OPTIONS -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1
  --pre-js "${PROJECT_SOURCE_DIR}/web/node_env.js")
