# What `cmake --install` puts where, the files made for it at build time (the man page from the
# settings table, the icons from one of the program's own frames), and the Debian package that
# `make package` builds with CPack. Included by the top CMakeLists.txt.
include(GNUInstallDirs)

# What a publisher sets: their domain. The app id is it reversed (globedemo.org:
# org.globedemo.globe), and the homepage, the screenshots' address and the package maintainer's
# address are on it unless set apart.
set(GLOBE_DOMAIN "globedemo.org" CACHE STRING "The publisher's domain, from which the app id comes")
set(GLOBE_HOMEPAGE "" CACHE STRING "The homepage in the metainfo (default: https://DOMAIN/)")
set(GLOBE_SCREENSHOTS_URL "" CACHE STRING
    "Where docs/globe.png and docs/web.png are published (default: https://DOMAIN/screenshots)")
set(GLOBE_MAINTAINER "" CACHE STRING
    "The Maintainer of the Debian package (default: the globe authors <packages@DOMAIN>)")
if(NOT GLOBE_HOMEPAGE)
  set(GLOBE_HOMEPAGE "https://${GLOBE_DOMAIN}/")
endif()
if(NOT GLOBE_SCREENSHOTS_URL)
  set(GLOBE_SCREENSHOTS_URL "https://${GLOBE_DOMAIN}/screenshots")
endif()
if(NOT GLOBE_MAINTAINER)
  set(GLOBE_MAINTAINER "the globe authors <packages@${GLOBE_DOMAIN}>")
endif()
string(REPLACE "." ";" parts ${GLOBE_DOMAIN})
list(REVERSE parts)
list(JOIN parts "." GLOBE_DEVELOPER_ID)
string(TOLOWER "${GLOBE_DEVELOPER_ID}" GLOBE_DEVELOPER_ID)
set(GLOBE_APP_ID "${GLOBE_DEVELOPER_ID}.globe")

# The Debian revision of each release's package: the packaging's own version, after the
# program's (0.1.0-1), in both the source package's changelog and the binary package.
set(GLOBE_DEBIAN_REVISION 1)

# The releases in CHANGELOG.md, as the metainfo's <releases> and the Debian changelog.
file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md changelog_lines ENCODING UTF-8)
set(GLOBE_RELEASES_XML "")
set(debian_changelog "")
set(latest "")
set(open_release "")
macro(globe_close_release)
  if(open_release)
    string(APPEND GLOBE_RELEASES_XML "        </ul>\n      </description>\n    </release>\n")
    string(APPEND debian_changelog "\n -- ${GLOBE_MAINTAINER}  ${open_release}\n\n")
  endif()
endmacro()
foreach(line IN LISTS changelog_lines)
  if(line MATCHES "^## ([0-9.]+) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$")
    globe_close_release()
    set(version ${CMAKE_MATCH_1})
    set(date "${CMAKE_MATCH_2}-${CMAKE_MATCH_3}-${CMAKE_MATCH_4}")
    if(NOT latest)
      set(latest ${version})
    endif()
    # The Debian changelog's RFC 2822 date, with the day of the week.
    execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C date -u -R -d ${date}
                    OUTPUT_VARIABLE open_release OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
    string(APPEND GLOBE_RELEASES_XML
           "    <release version=\"${version}\" date=\"${date}\">\n"
           "      <description>\n        <ul>\n")
    string(APPEND debian_changelog
           "globe (${version}-${GLOBE_DEBIAN_REVISION}) unstable; urgency=low\n\n")
  elseif(open_release AND line MATCHES "^- (.+)$")
    set(item ${CMAKE_MATCH_1})
    string(APPEND debian_changelog "  * ${item}\n")
    string(REPLACE "&" "&amp;" item "${item}")
    string(REPLACE "<" "&lt;" item "${item}")
    string(REPLACE ">" "&gt;" item "${item}")
    string(APPEND GLOBE_RELEASES_XML "          <li>${item}</li>\n")
  endif()
endforeach()
globe_close_release()
string(REGEX REPLACE "\n+$" "\n" debian_changelog "${debian_changelog}")
if(NOT latest STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "CHANGELOG.md's latest release (${latest}) is not the project's version (${PROJECT_VERSION})")
endif()

set(GLOBE_SHARE ${PROJECT_BINARY_DIR}/share)
# A cross build (arm64) runs its own programs under its emulator to make these.
list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " run_built)
add_custom_command(
  OUTPUT ${GLOBE_SHARE}/globe.6 ${GLOBE_SHARE}/globe.6.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${GLOBE_SHARE}
  COMMAND sh -c "${run_built} $<TARGET_FILE:globe_manpage> > ${GLOBE_SHARE}/globe.6"
  COMMAND gzip -9nkf ${GLOBE_SHARE}/globe.6
  DEPENDS globe_manpage
  COMMENT "Writing the man page from the settings table"
  VERBATIM)
add_custom_command(
  OUTPUT ${GLOBE_SHARE}/icons/256x256/apps/${GLOBE_APP_ID}.png
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${GLOBE_SHARE}/icon-frame ${GLOBE_SHARE}/icons
  COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:globe> --video headless --keys 30:esc --snapshots ${GLOBE_SHARE}/icon-frame
          --frames 30
  COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:globe_icons> ${GLOBE_SHARE}/icon-frame/frame-000030.png ${GLOBE_SHARE}/icons
          ${GLOBE_APP_ID}
  DEPENDS globe globe_icons
  COMMENT "Making the icons from frame 30"
  VERBATIM)
# Debian wants a changelog with every package. Written only when its text changes, so a build
# with nothing new does nothing.
file(CONFIGURE OUTPUT ${GLOBE_SHARE}/changelog CONTENT "${debian_changelog}")
configure_file(data/app.desktop.in ${GLOBE_SHARE}/${GLOBE_APP_ID}.desktop @ONLY)
configure_file(data/app.metainfo.xml.in ${GLOBE_SHARE}/${GLOBE_APP_ID}.metainfo.xml @ONLY)
configure_file(data/screensaver.desktop.in ${GLOBE_SHARE}/screensaver.desktop @ONLY)
# The package's changelog as Debian names it, beside the program's own (CHANGELOG.md).
add_custom_command(
  OUTPUT ${GLOBE_SHARE}/changelog.Debian.gz ${GLOBE_SHARE}/changelog.gz
  COMMAND gzip -9nc ${GLOBE_SHARE}/changelog > ${GLOBE_SHARE}/changelog.Debian.gz
  COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/CHANGELOG.md > ${GLOBE_SHARE}/changelog.gz
  DEPENDS ${GLOBE_SHARE}/changelog ${PROJECT_SOURCE_DIR}/CHANGELOG.md
  VERBATIM)
add_custom_target(globe_share ALL
  DEPENDS ${GLOBE_SHARE}/globe.6.gz ${GLOBE_SHARE}/icons/256x256/apps/${GLOBE_APP_ID}.png
          ${GLOBE_SHARE}/changelog.Debian.gz ${GLOBE_SHARE}/changelog.gz)

# Folders made by the install as files are, whatever the umask: the same package everywhere.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS globe RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Without the compilers' notes (a .comment section), as Debian's dh_strip leaves a program.
install(CODE "execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/globe\"
                COMMAND_ERROR_IS_FATAL ANY)")
install(FILES ${GLOBE_SHARE}/globe.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${GLOBE_SHARE}/${GLOBE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${GLOBE_SHARE}/${GLOBE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${GLOBE_SHARE}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
# As a screensaver's hack, where Debian's xscreensaver looks (the program itself, by a link, and
# its description), and the entry the savers that list screensavers by desktop file read.
file(CREATE_LINK ../../bin/globe ${GLOBE_SHARE}/xscreensaver-hack SYMBOLIC)
install(FILES ${GLOBE_SHARE}/xscreensaver-hack DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver
        RENAME globe)
install(FILES data/globe.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
install(FILES ${GLOBE_SHARE}/screensaver.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications/screensavers RENAME globe.desktop)
# The README and every page under docs/ it links, with their pictures; the README's picture is
# the still frame there (the animation is 1.7 MB). The licence is in the copyright file.
file(READ README.md readme)
string(REPLACE "](docs/globe.gif)" "](docs/globe.png)" readme "${readme}")
file(CONFIGURE OUTPUT ${GLOBE_SHARE}/README.md CONTENT "${readme}" @ONLY)
install(FILES ${GLOBE_SHARE}/README.md debian/copyright ${GLOBE_SHARE}/changelog.gz
              ${GLOBE_SHARE}/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/globe)
# What lintian is told of this package, each with its reason.
install(FILES debian/globe.lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME globe)
file(GLOB doc_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md ${PROJECT_SOURCE_DIR}/docs/*.png)
install(FILES ${doc_pages} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/globe/docs)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME globe)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${GLOBE_DEBIAN_REVISION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
if(CMAKE_CROSSCOMPILING)
  # dpkg-shlibdeps reads the machine's own package database, which has no arm64 libraries: the
  # arm64 package's Depends come from the shlibs files of Debian's arm64 packages instead.
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/deb-depends.cmake)
  set(CPACK_GLOBE_SOURCE_DIR ${PROJECT_SOURCE_DIR})
  set(CPACK_GLOBE_READELF ${CMAKE_READELF})
  set(CPACK_GLOBE_PROGRAM ${PROJECT_BINARY_DIR}/globe)
  set(CPACK_GLOBE_SYSROOT ${GLOBE_ARM64_SYSROOT})
else()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
# On Wayland compositors that draw no title bars (weston, GNOME) SDL draws one with libdecor,
# through its plugin.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS libdecor-0-plugin-1-cairo)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)  # where its menu entry is: Graphics
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${GLOBE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${GLOBE_HOMEPAGE})
# The description is the source package's (debian/control): one text for both packages.
file(STRINGS debian/control control_lines ENCODING UTF-8)
set(in_description OFF)
set(description "")
foreach(line IN LISTS control_lines)
  if(line MATCHES "^Description: (.+)$")
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_MATCH_1}")
    set(in_description ON)
  elseif(in_description AND line MATCHES "^ (.*)$")
    set(text "${CMAKE_MATCH_1}")
    if(text STREQUAL ".")
      set(text "")
    endif()
    string(APPEND description "${text}\n")
  else()
    set(in_description OFF)
  endif()
endforeach()
string(STRIP "${description}" CPACK_PACKAGE_DESCRIPTION)
include(CPack)
