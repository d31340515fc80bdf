# Copies assets/ into the build tree's content folder; every program of the
# build depends on it (ringfolio_content). Generated content adds itself to
# the same folder with ringfolio_content_output().
#
# The web page downloads its content, and there the browser decodes the
# pictures: each is packed as a palette PNG without dithering (the
# chapters' flat art loses nothing a player sees at 256 colours), then made
# into a lossless WebP file of those pixels, which is what the page sends.
# The staged PNGs give the page their headers (web/pack.mjs). Those the page
# fetches after its first menu frame are RINGFOLIO_WEB_LATE. assets/ keeps
# the full-colour sources, which the desktop build copies unchanged.

file(GLOB_RECURSE ringfolio_asset_files CONFIGURE_DEPENDS
  RELATIVE "${PROJECT_SOURCE_DIR}/assets" "${PROJECT_SOURCE_DIR}/assets/*")
set(ringfolio_staged_files)
set(ringfolio_web_pictures)
if(EMSCRIPTEN AND RINGFOLIO_FRONTEND)
  find_program(RINGFOLIO_PNGQUANT pngquant REQUIRED)
  find_program(RINGFOLIO_CWEBP cwebp REQUIRED)
  # What the page fetches after its first menu frame rather than before it:
  # the levels' pictures and the tutorial's pages (the menu draws only the
  # chapter cards). Patterns on the staged content's relative paths, for
  # web/pack.mjs, which packs them apart.
  set(RINGFOLIO_WEB_LATE "pictures/*/[0-9][0-9].png" "tutorial/*.png")
  set(RINGFOLIO_WEB_PICTURES_DIR "${CMAKE_BINARY_DIR}/web/pictures")
endif()
foreach(relative IN LISTS ringfolio_asset_files)
  set(source "${PROJECT_SOURCE_DIR}/assets/${relative}")
  set(staged "${RINGFOLIO_CONTENT_STAGE}/${relative}")
  if(RINGFOLIO_PNGQUANT AND relative MATCHES "\\.png$")
    get_filename_component(folder "${staged}" DIRECTORY)
    string(REGEX REPLACE "\\.png$" ".webp" webp "${RINGFOLIO_WEB_PICTURES_DIR}/${relative}")
    get_filename_component(webp_folder "${webp}" DIRECTORY)
    add_custom_command(OUTPUT "${staged}" "${webp}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${folder}" "${webp_folder}"
      COMMAND "${RINGFOLIO_PNGQUANT}" --quality 0-90 --speed 1 --nofs --strip --force
        --output "${staged}" -- "${source}"
      COMMAND "${RINGFOLIO_CWEBP}" -quiet -lossless -exact -z 9 "${staged}" -o "${webp}"
      DEPENDS "${source}"
      VERBATIM)
    list(APPEND ringfolio_web_pictures "${webp}")
  else()
    add_custom_command(OUTPUT "${staged}"
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "${source}" "${staged}"
      DEPENDS "${source}"
      VERBATIM)
  endif()
  list(APPEND ringfolio_staged_files "${staged}")
endforeach()
add_custom_target(ringfolio_content ALL DEPENDS ${ringfolio_staged_files} ${ringfolio_web_pictures})

# The encoded tracks older builds wrote here: nothing reads them now, and the
# page's data file and the package would still carry them from an old tree.
file(REMOVE_RECURSE "${RINGFOLIO_CONTENT_STAGE}/music")
file(REMOVE "${CMAKE_BINARY_DIR}/music.stamp")
