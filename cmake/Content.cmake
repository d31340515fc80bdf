# Copies assets/ into the build tree's content folder; every program of the
# build depends on it (ringfolio_content). Generated content adds itself to
# the same folder with ringfolio_content_output().
#
# The web page downloads its content before the menu shows, so there the
# pictures are packed as palette PNGs (the chapters' flat art loses nothing
# a player sees at 256 colours; the loader expands palettes to RGBA).
# assets/ keeps the full-colour sources.

file(GLOB_RECURSE ringfolio_asset_files CONFIGURE_DEPENDS
  RELATIVE "${PROJECT_SOURCE_DIR}/assets" "${PROJECT_SOURCE_DIR}/assets/*")
set(ringfolio_staged_files)
if(EMSCRIPTEN AND RINGFOLIO_FRONTEND)
  find_program(RINGFOLIO_PNGQUANT pngquant REQUIRED)
endif()
foreach(relative IN LISTS ringfolio_asset_files)
  set(source "${PROJECT_SOURCE_DIR}/assets/${relative}")
  set(staged "${RINGFOLIO_CONTENT_STAGE}/${relative}")
  if(RINGFOLIO_PNGQUANT AND relative MATCHES "\\.png$")
    get_filename_component(folder "${staged}" DIRECTORY)
    add_custom_command(OUTPUT "${staged}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${folder}"
      COMMAND "${RINGFOLIO_PNGQUANT}" --quality 0-90 --speed 1 --strip --force --output "${staged}" -- "${source}"
      DEPENDS "${source}"
      VERBATIM)
  else()
    add_custom_command(OUTPUT "${staged}"
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "${source}" "${staged}"
      DEPENDS "${source}"
      VERBATIM)
  endif()
  list(APPEND ringfolio_staged_files "${staged}")
endforeach()
add_custom_target(ringfolio_content ALL DEPENDS ${ringfolio_staged_files})

# The encoded tracks older builds wrote here: nothing reads them now, and the
# page's data file and the package would still carry them from an old tree.
file(REMOVE_RECURSE "${RINGFOLIO_CONTENT_STAGE}/music")
file(REMOVE "${CMAKE_BINARY_DIR}/music.stamp")
