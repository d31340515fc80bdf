# Shared build helpers: one warning set and one way to declare a library.

add_library(ringfolio_warnings INTERFACE)
target_compile_options(ringfolio_warnings INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wpedantic -Wnon-virtual-dtor>
  $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>)

# ringfolio_library(NAME DIR LINKS...) builds every .cpp of DIR into NAME.
# Files are globbed so a new module needs no build edit; a folder without
# sources yet becomes an interface library.
function(ringfolio_library name dir)
  file(GLOB sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${ARGN} PRIVATE ringfolio_warnings)
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# ringfolio_test(NAME DIR LINKS...) builds every .cpp of DIR into one test binary.
function(ringfolio_test name dir)
  file(GLOB sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  add_dependencies(${name} ringfolio_content)
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest_main GTest::gmock ringfolio_warnings)
  set(environment "SDL_AUDIODRIVER=dummy")
  if(EMSCRIPTEN)
    target_link_options(${name} PRIVATE ${RINGFOLIO_NODE_LINK_OPTIONS})
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS "${PROJECT_SOURCE_DIR}/web/node_env.js")
    # (One variable: a list here would reach the test properties split.)
    set(environment "RINGFOLIO_CONTENT_DIR=${RINGFOLIO_CONTENT_STAGE}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "${environment}")
endfunction()
