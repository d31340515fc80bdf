# cmake --install: the binary in games/, its content in share/ringfolio/
# (found from the binary as ../share/ringfolio), the desktop entry, icons
# and AppStream metadata where desktops look, and the manual page, copyright
# and changelog where Debian looks. CPack turns the same tree into a Debian
# package of the games section.

if(NOT TARGET ringfolio)
  return()
endif()

install(TARGETS ringfolio RUNTIME DESTINATION games)
# The installed binary is stripped; what it held (the symbol table: release
# builds carry no -g) stays in the build tree as ringfolio.debug, which the
# binary names in its .gnu_debuglink for a debugger to load.
find_program(RINGFOLIO_OBJCOPY objcopy)
if(RINGFOLIO_OBJCOPY)
  install(CODE "
    set(installed \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/games/ringfolio\")
    set(symbols \"${CMAKE_BINARY_DIR}/ringfolio.debug\")
    execute_process(COMMAND \"${RINGFOLIO_OBJCOPY}\" --only-keep-debug \"\${installed}\" \"\${symbols}\" COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND \"${RINGFOLIO_OBJCOPY}\" --strip-unneeded \"--add-gnu-debuglink=\${symbols}\" \"\${installed}\"
      COMMAND_ERROR_IS_FATAL ANY)
  ")
endif()
install(DIRECTORY "${RINGFOLIO_CONTENT_STAGE}/" DESTINATION ${CMAKE_INSTALL_DATADIR}/ringfolio)
install(FILES packaging/io.github.ringfolio.Ringfolio.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/io.github.ringfolio.Ringfolio.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 48 64 128 256)
  install(FILES packaging/icons/${size}/ringfolio.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES packaging/icons/ringfolio.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The changelog's first entry names the version being built.
file(STRINGS packaging/changelog changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^ringfolio \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog starts with '${changelog_top}', not version ${PROJECT_VERSION}")
endif()
# Compressed without a name or time stamp, so the package is reproducible.
set(packaged_docs "${CMAKE_BINARY_DIR}/packaged-docs")
foreach(doc changelog ringfolio.6)
  add_custom_command(OUTPUT "${packaged_docs}/${doc}.gz"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${packaged_docs}"
    COMMAND gzip -9nc "${CMAKE_SOURCE_DIR}/packaging/${doc}" > "${packaged_docs}/${doc}.gz"
    DEPENDS "${CMAKE_SOURCE_DIR}/packaging/${doc}" VERBATIM)
endforeach()
add_custom_target(ringfolio_packaged_docs ALL
  DEPENDS "${packaged_docs}/changelog.gz" "${packaged_docs}/ringfolio.6.gz")
install(FILES "${packaged_docs}/ringfolio.6.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES packaging/copyright "${packaged_docs}/changelog.gz"
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ringfolio)

set(CPACK_PACKAGE_NAME ringfolio)
set(CPACK_PACKAGE_VENDOR "Ringfolio")
set(CPACK_PACKAGE_CONTACT "Ringfolio developers <dev@ringfolio.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Picture-ring puzzle game")
set(CPACK_PACKAGE_DESCRIPTION "A 3D puzzle of towers and rings. Every ring carries a slice of a
picture and a colour; move rings between towers until each colour stands
complete on one tower, in picture order and the right way round.
.
Chapters of pictures, levels unlocked with tokens, easy and hard boards,
spin and flip levels, one to three stars for every solved level, and a
classic tower mode.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# Runtime libraries, found from the binary's own links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/package")
include(CPack)
