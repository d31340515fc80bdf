# Copies assets/ into the build tree's content folder; every program of the
# build depends on it (ringfolio_content). Generated content adds itself to
# the same folder with ringfolio_content_output().
#
# The web page downloads its content, so there the pictures are packed as
# palette PNGs without dithering (the chapters' flat art loses nothing a
# player sees at 256 colours; the loader expands palettes to RGBA), those
# that come with the menu squeezed further by zopflipng. The ones the page
# fetches after its first menu frame (RINGFOLIO_WEB_LATE) are also made
# into lossless WebP files of the same pixels, which the browser decodes:
# the page sends those and keeps only the PNGs' headers. assets/ keeps the
# full-colour sources.

file(GLOB_RECURSE ringfolio_asset_files CONFIGURE_DEPENDS
  RELATIVE "${PROJECT_SOURCE_DIR}/assets" "${PROJECT_SOURCE_DIR}/assets/*")
set(ringfolio_staged_files)
set(ringfolio_web_late_files)
if(EMSCRIPTEN AND RINGFOLIO_FRONTEND)
  find_program(RINGFOLIO_PNGQUANT pngquant REQUIRED)
  find_program(RINGFOLIO_ZOPFLIPNG zopflipng REQUIRED)
  find_program(RINGFOLIO_CWEBP cwebp REQUIRED)
  # What the page fetches after its first menu frame rather than before it:
  # the levels' pictures and the tutorial's pages (the menu draws only the
  # chapter cards). Patterns on the staged content's relative paths, for the
  # preload's exclusion and for web/pack.mjs, which packs them apart.
  set(RINGFOLIO_WEB_LATE "pictures/*/[0-9][0-9].png" "tutorial/*.png")
  set(RINGFOLIO_WEB_LATE_DIR "${CMAKE_BINARY_DIR}/web/late")
endif()
foreach(relative IN LISTS ringfolio_asset_files)
  set(source "${PROJECT_SOURCE_DIR}/assets/${relative}")
  set(staged "${RINGFOLIO_CONTENT_STAGE}/${relative}")
  if(RINGFOLIO_PNGQUANT AND relative MATCHES "\\.png$")
    get_filename_component(folder "${staged}" DIRECTORY)
    set(late FALSE)
    foreach(pattern IN LISTS RINGFOLIO_WEB_LATE)
      string(REPLACE "." "\\." regex "${pattern}")
      string(REPLACE "*" "[^/]*" regex "${regex}")
      if(relative MATCHES "^${regex}$")
        set(late TRUE)
      endif()
    endforeach()
    set(quantise "${RINGFOLIO_PNGQUANT}" --quality 0-90 --speed 1 --nofs --strip --force)
    if(late)
      string(REGEX REPLACE "\\.png$" ".webp" webp "${RINGFOLIO_WEB_LATE_DIR}/${relative}")
      get_filename_component(webp_folder "${webp}" DIRECTORY)
      add_custom_command(OUTPUT "${staged}" "${webp}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${folder}" "${webp_folder}"
        COMMAND ${quantise} --output "${staged}" -- "${source}"
        COMMAND "${RINGFOLIO_CWEBP}" -quiet -lossless -exact -z 9 "${staged}" -o "${webp}"
        DEPENDS "${source}"
        VERBATIM)
      list(APPEND ringfolio_web_late_files "${webp}")
    else()
      # Quantised outside the stage, whose every file is packed.
      set(quantised "${CMAKE_BINARY_DIR}/web/quantised/${relative}")
      get_filename_component(quantised_folder "${quantised}" DIRECTORY)
      add_custom_command(OUTPUT "${staged}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${folder}" "${quantised_folder}"
        COMMAND ${quantise} --output "${quantised}" -- "${source}"
        COMMAND "${RINGFOLIO_ZOPFLIPNG}" -y --filters=0me "${quantised}" "${staged}"
        DEPENDS "${source}"
        VERBATIM)
    endif()
  else()
    add_custom_command(OUTPUT "${staged}"
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "${source}" "${staged}"
      DEPENDS "${source}"
      VERBATIM)
  endif()
  list(APPEND ringfolio_staged_files "${staged}")
endforeach()
add_custom_target(ringfolio_content ALL DEPENDS ${ringfolio_staged_files} ${ringfolio_web_late_files})

# The encoded tracks older builds wrote here: nothing reads them now, and the
# page's data file and the package would still carry them from an old tree.
file(REMOVE_RECURSE "${RINGFOLIO_CONTENT_STAGE}/music")
file(REMOVE "${CMAKE_BINARY_DIR}/music.stamp")
