# What `cmake --install` puts where, the files made for it at build time (the man page from the
# settings table, the icons from one of the program's own frames), and the Debian package that
# `make package` builds with CPack. Included by the top CMakeLists.txt.
include(GNUInstallDirs)

# Whoever builds and hands out the package names themselves here.
set(GLOBE_MAINTAINER "globe developers <globe@example.org>" CACHE STRING
    "The Maintainer of the Debian package")

set(GLOBE_SHARE ${PROJECT_BINARY_DIR}/share)
add_custom_command(
  OUTPUT ${GLOBE_SHARE}/globe.6 ${GLOBE_SHARE}/globe.6.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${GLOBE_SHARE}
  COMMAND sh -c "$<TARGET_FILE:globe_manpage> > ${GLOBE_SHARE}/globe.6"
  COMMAND gzip -9nkf ${GLOBE_SHARE}/globe.6
  DEPENDS globe_manpage
  COMMENT "Writing the man page from the settings table"
  VERBATIM)
add_custom_command(
  OUTPUT ${GLOBE_SHARE}/icons/256x256/apps/globe.png
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${GLOBE_SHARE}/icon-frame
  COMMAND $<TARGET_FILE:globe> --video headless --keys 30:esc --snapshots ${GLOBE_SHARE}/icon-frame
          --frames 30
  COMMAND $<TARGET_FILE:globe_icons> ${GLOBE_SHARE}/icon-frame/frame-000030.png ${GLOBE_SHARE}/icons
  DEPENDS globe globe_icons
  COMMENT "Making the icons from frame 30"
  VERBATIM)
# Debian wants a changelog with every package; this one says which revision it was built from.
# Written only when its text changes, so a build with nothing new does nothing.
file(CONFIGURE OUTPUT ${GLOBE_SHARE}/changelog CONTENT
     "globe (${PROJECT_VERSION}) unstable; urgency=low\n\n  * Built from revision ${GLOBE_REVISION}.\n\n -- ${GLOBE_MAINTAINER}  Wed, 23 Dec 2026 00:00:00 +0000\n")
add_custom_command(
  OUTPUT ${GLOBE_SHARE}/changelog.gz
  COMMAND gzip -9nkf ${GLOBE_SHARE}/changelog
  DEPENDS ${GLOBE_SHARE}/changelog
  VERBATIM)
add_custom_target(globe_share ALL
  DEPENDS ${GLOBE_SHARE}/globe.6.gz ${GLOBE_SHARE}/icons/256x256/apps/globe.png
          ${GLOBE_SHARE}/changelog.gz)

install(TARGETS globe RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${GLOBE_SHARE}/globe.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES data/local.globe.Globe.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/local.globe.Globe.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${GLOBE_SHARE}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
# As a screensaver's hack, where Debian's xscreensaver looks (the program itself, by a link, and
# its description), and the entry the savers that list screensavers by desktop file read.
file(CREATE_LINK ../../bin/globe ${GLOBE_SHARE}/xscreensaver-hack SYMBOLIC)
install(FILES ${GLOBE_SHARE}/xscreensaver-hack DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver
        RENAME globe)
install(FILES data/globe.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
install(FILES data/globe-screensaver.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications/screensavers RENAME globe.desktop)
install(FILES README.md LICENSE data/copyright ${GLOBE_SHARE}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/globe)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME globe)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# On Wayland compositors that draw no title bars (weston, GNOME) SDL draws one with libdecor,
# through its plugin.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS libdecor-0-plugin-1-cairo)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${GLOBE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "classic PC graphics demo: a globe of dots, turning")
set(CPACK_PACKAGE_DESCRIPTION "A rebuild of a classic full-screen PC graphics demo: ten meridian and
ten parallel rings of 180 dots each on a 640x480 16-colour screen, redrawn and
turned one degree further every frame until Esc, exactly as the original.
It opens a window scaled by whole factors, runs without a display for
scripts, and records its frames as animated GIFs.")
include(CPack)
