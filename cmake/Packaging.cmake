# Installing Corvane and packaging it as a Debian package (cpack -G DEB).
#   bin/corvane                       the program (src/CMakeLists.txt)
#   bin/corvane-identify              the command-line tool (src/cli/CMakeLists.txt)
#   share/man/man1/corvane-identify.1.gz  its manual page
#   share/corvane/hashes.ini          the bundled hash list
# and on freedesktop systems
#   share/applications/example.greyfen.Corvane.desktop   menu entry, started in share/corvane
#   share/metainfo/example.greyfen.Corvane.metainfo.xml  AppStream description
#   share/icons/hicolor/SxS/apps/example.greyfen.Corvane.png
set(CORVANE_APP_ID example.greyfen.Corvane)

install(FILES ${PROJECT_SOURCE_DIR}/data/hashes.ini DESTINATION share/corvane)

# The manual page with the project's version; Debian's policy wants it
# compressed with gzip -9n.
configure_file(${PROJECT_SOURCE_DIR}/packaging/man/corvane-identify.1.in
  ${PROJECT_BINARY_DIR}/packaging/corvane-identify.1 @ONLY)
find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(corvane_man ${PROJECT_BINARY_DIR}/packaging/corvane-identify.1.gz)
add_custom_command(OUTPUT ${corvane_man}
  COMMAND ${GZIP_EXECUTABLE} -9n -c ${PROJECT_BINARY_DIR}/packaging/corvane-identify.1 > ${corvane_man}
  DEPENDS ${PROJECT_BINARY_DIR}/packaging/corvane-identify.1 VERBATIM)
add_custom_target(corvane_man ALL DEPENDS ${corvane_man})
install(FILES ${corvane_man} DESTINATION share/man/man1)

# The licence as Debian's machine-readable copyright file
# (share/doc/corvane/copyright): the MIT text is Debian's "Expat".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
string(REGEX REPLACE "^MIT License\n\nCopyright \\(c\\) ([^\n]*)\n\n" "" licence_body "${licence}")
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _ "${licence}")
set(licence_holder "${CMAKE_MATCH_1}")
string(STRIP "${licence_body}" licence_body)
string(REGEX REPLACE "\n\n" "\n.\n" licence_body "${licence_body}")
string(REGEX REPLACE "\n" "\n " licence_body "${licence_body}")
file(WRITE ${PROJECT_BINARY_DIR}/packaging/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Corvane
Source: https://corvane.example/

Files: *
Copyright: ${licence_holder}
License: Expat
 ${licence_body}
")
install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright DESTINATION share/doc/corvane)

if(UNIX AND NOT APPLE)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/packaging/icons/hicolor DESTINATION share/icons)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/${CORVANE_APP_ID}.metainfo.xml DESTINATION share/metainfo)
  # Corvane reads hashes.ini from its working directory, so the entry's Path=
  # names the installed list's folder. The prefix is final only at install
  # time (cmake --install --prefix, CPack's /usr), so the entry is written then.
  install(CODE "
    set(CORVANE_DESKTOP_IN \"${PROJECT_SOURCE_DIR}/packaging/${CORVANE_APP_ID}.desktop.in\")
    set(CORVANE_DESKTOP_OUT \"${PROJECT_BINARY_DIR}/packaging/${CORVANE_APP_ID}.desktop\")")
  install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/install_desktop_entry.cmake)
endif()

set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VENDOR "Greyfen Software")
set(CPACK_PACKAGE_CONTACT "Greyfen Software <corvane@greyfen.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tells whether a Doom-family IWAD file is a known release")
set(CPACK_PACKAGE_DESCRIPTION
  "Corvane checks a game data file (IWAD) of Doom, Doom II, Final Doom, Heretic,
Hexen, Strife, Chex Quest, HacX, Freedoom and related games: it computes the
file's MD5 digest and looks it up in its bundled list of known releases.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://corvane.example/")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # corvane_VERSION-RELEASE_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries' packages, found by dpkg-shlibdeps (dpkg-dev) from the binary.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
