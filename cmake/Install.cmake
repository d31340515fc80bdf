# cmake --install: the binary in bin/, its content in share/ringfolio/, and
# the desktop entry, icons and AppStream metadata where desktops look.
# CPack turns the same tree into a Debian package.

if(NOT TARGET ringfolio)
  return()
endif()

install(TARGETS ringfolio RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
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

set(CPACK_PACKAGE_NAME ringfolio)
set(CPACK_PACKAGE_VENDOR "Ringfolio")
set(CPACK_PACKAGE_CONTACT "Ringfolio developers <dev@ringfolio.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Picture-ring puzzle game")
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
