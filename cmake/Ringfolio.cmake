# Shared build helpers: one warning set and one way to declare a library.

add_library(ringfolio_warnings INTERFACE)
target_compile_options(ringfolio_warnings INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wpedantic -Wnon-virtual-dtor>
  $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>)

# ringfolio_library(NAME DIR [EXCLUDE FILES...] [LINKS...]) builds every .cpp
# of DIR but the EXCLUDE ones (names in DIR, built by a library of their own)
# into NAME. Files are globbed so a new module needs no build edit; a folder
# without sources yet becomes an interface library.
function(ringfolio_library name dir)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "EXCLUDE;LINKS")
  file(GLOB sources CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*/*.cpp")
  foreach(excluded ${arg_EXCLUDE})
    list(REMOVE_ITEM sources "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${excluded}")
  endforeach()
  set(links ${arg_LINKS} ${arg_UNPARSED_ARGUMENTS})
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${links} PRIVATE ringfolio_warnings)
    if(RINGFOLIO_UNITY_LIBRARIES)
      set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
      # g++ reads a batched file as a header, and a coroutine's lambdas as
      # types a header should not give fields of.
      target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    endif()
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${links})
  endif()
endfunction()

# Headers nearly every test file parses; compiled once per test binary
# under emcc (and with RINGFOLIO_TEST_PCH).
set(RINGFOLIO_TEST_PRECOMPILED_HEADERS
  <gtest/gtest.h> <nlohmann/json.hpp> <glm/glm.hpp> <glm/gtc/matrix_transform.hpp>
  <glm/gtc/quaternion.hpp> <filesystem> <fstream> <functional> <map> <memory> <optional>
  <set> <sstream> <string> <vector>)
# Under node every test process compiles the whole wasm binary first, so a
# binary's tests run in a few shards rather than one process each.
set(RINGFOLIO_NODE_TEST_SHARDS 4 CACHE STRING "Processes each test binary's tests are split into under node")

# ringfolio_test(NAME DIR LINKS...) builds every .cpp of DIR into one test binary.
function(ringfolio_test name dir)
  file(GLOB sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  add_dependencies(${name} ringfolio_content)
  add_dependencies(ringfolio_tests ${name})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest_main GTest::gmock ringfolio_warnings)
  # Under emcc always; natively only where asked (CI's clang sanitizer tree,
  # about a fifth faster; with g++ about 4 %), so the dev tree still compiles
  # each test file with its own includes alone.
  if(EMSCRIPTEN OR RINGFOLIO_TEST_PCH)
    target_precompile_headers(${name} PRIVATE ${RINGFOLIO_TEST_PRECOMPILED_HEADERS})
  endif()
  if(EMSCRIPTEN)
    target_link_options(${name} PRIVATE ${RINGFOLIO_NODE_LINK_OPTIONS})
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS "${PROJECT_SOURCE_DIR}/web/node_env.js")
    math(EXPR last "${RINGFOLIO_NODE_TEST_SHARDS} - 1")
    foreach(shard RANGE ${last})
      add_test(NAME ${name}.shard${shard} COMMAND ${name})
      set_tests_properties(${name}.shard${shard} PROPERTIES ENVIRONMENT
        "RINGFOLIO_CONTENT_DIR=${RINGFOLIO_CONTENT_STAGE};GTEST_TOTAL_SHARDS=${RINGFOLIO_NODE_TEST_SHARDS};GTEST_SHARD_INDEX=${shard}")
    endforeach()
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy")
  endif()
endfunction()
