# ringfolio_web_page(TARGET [EMPTY]): links TARGET as a page in web/shell.html.
# The game's page carries the content and the font; EMPTY makes the bare SDL
# page the game's start-up is compared with.

find_program(RINGFOLIO_PYFTSUBSET pyftsubset REQUIRED)
set(RINGFOLIO_WEB_FONT "${CMAKE_BINARY_DIR}/web/DejaVuSans.ttf")
# Only the characters the game writes: Latin-1, dashes, quotes, the ellipsis,
# stars, arrows, the carousels' and videos' triangles, the dot, the close
# cross and the replacement mark (760 KB down to some 55 KB).
add_custom_command(OUTPUT "${RINGFOLIO_WEB_FONT}"
  COMMAND "${RINGFOLIO_PYFTSUBSET}" /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
    "--unicodes=U+0020-007E,U+00A0-00FF,U+2013-2014,U+2018-201D,U+2026,U+2605-2606,U+2190-2193,U+25B2,U+25B6,U+25BC,U+25C0,U+25CF,U+2715,U+FFFD"
    "--output-file=${RINGFOLIO_WEB_FONT}" --no-hinting --desubroutinize
  COMMENT "Subsetting the font for the page")
add_custom_target(ringfolio_web_font DEPENDS "${RINGFOLIO_WEB_FONT}")

# The installed app's icons, drawn from the desktop icon's SVG.
find_program(RINGFOLIO_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(RINGFOLIO_ZOPFLIPNG zopflipng REQUIRED)
set(RINGFOLIO_WEB_ICONS)
# Dithered, as their blue is a gradient.
foreach(size 192 512)
  set(icon "${CMAKE_BINARY_DIR}/web/icon-${size}.png")
  set(drawn "${CMAKE_BINARY_DIR}/web/icon-${size}-drawn.png")
  add_custom_command(OUTPUT "${icon}"
    COMMAND "${RINGFOLIO_RSVG_CONVERT}" -w ${size} -h ${size} "${PROJECT_SOURCE_DIR}/packaging/icons/ringfolio.svg" -o "${drawn}"
    COMMAND "${RINGFOLIO_PNGQUANT}" --quality 0-90 --speed 1 --strip --force --output "${drawn}.quantised" -- "${drawn}"
    COMMAND "${RINGFOLIO_ZOPFLIPNG}" -y "${drawn}.quantised" "${icon}"
    DEPENDS "${PROJECT_SOURCE_DIR}/packaging/icons/ringfolio.svg"
    COMMENT "Drawing the page's ${size} px icon")
  list(APPEND RINGFOLIO_WEB_ICONS "${icon}")
endforeach()
add_custom_target(ringfolio_web_icons DEPENDS ${RINGFOLIO_WEB_ICONS})
# Emscripten's own node runs the packing (hashed names, manifest, worker,
# precompressed copies).
find_program(RINGFOLIO_NODE NAMES node nodejs REQUIRED)

# The pictures' WebP files, and which come after the first menu frame
# (RINGFOLIO_WEB_LATE), are made with the content (cmake/Content.cmake).

function(ringfolio_web_page target)
  cmake_parse_arguments(arg "EMPTY" "" "" ${ARGN})
  set(web "${PROJECT_SOURCE_DIR}/web")
  set_target_properties(${target} PROPERTIES SUFFIX ".html")
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    # Debian's 3.1.6 has no htmlmin; SDL's audio calls these without declaring them.
    -sMINIFY_HTML=0 "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${web}/library_funcs.json"
    "-sEXPORTED_RUNTIME_METHODS=[ccall]"
    -lidbfs.js --pre-js "${web}/page.js" --shell-file "${web}/shell.html")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${web}/page.js;${web}/shell.html")
  if(NOT arg_EMPTY)
    add_dependencies(${target} ringfolio_web_font ringfolio_content ringfolio_web_icons)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${web}/pack.mjs;${web}/service_worker.js")
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND "${RINGFOLIO_NODE}" "${web}/pack.mjs" "$<TARGET_FILE_DIR:${target}>" ${RINGFOLIO_WEB_ICONS}
        "${RINGFOLIO_CONTENT_STAGE}" "${RINGFOLIO_WEB_PICTURES_DIR}" ${RINGFOLIO_WEB_LATE}
      COMMENT "Packing the page: hashed names, manifest, service worker, compressed copies"
      VERBATIM)
    # The packed files are made at link time: a changed file packs again.
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
      "${RINGFOLIO_WEB_FONT};${ringfolio_staged_files};${ringfolio_web_pictures}")
    # The content goes where the game looks on any system (/usr/share/ringfolio).
    target_link_options(${target} PRIVATE "-sEXPORTED_FUNCTIONS=[_main,_ringfolio_query,_ringfolio_clipboard_text,_ringfolio_page_wake,_ringfolio_page_lock_changed,_ringfolio_audio_render]"
      "SHELL:--preload-file ${RINGFOLIO_CONTENT_STAGE}@/usr/share/ringfolio")
    # The pictures come as the page's WebP files instead (web/pack.mjs).
    target_link_options(${target} PRIVATE "SHELL:--exclude-file '*.png'")
    target_link_options(${target} PRIVATE
      "SHELL:--preload-file ${RINGFOLIO_WEB_FONT}@/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
    # The about and privacy pages the settings open, served beside the page.
    foreach(page about privacy)
      add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy_directory "${RINGFOLIO_CONTENT_STAGE}/${page}"
          "$<TARGET_FILE_DIR:${target}>/${page}"
        VERBATIM)
    endforeach()
  endif()
endfunction()
