# Installing Corvane and packaging it as a Debian package (cpack -G DEB).
#   bin/corvane                       the program (src/CMakeLists.txt)
#   bin/corvane-identify              the command-line tool (src/cli/CMakeLists.txt)
#   share/man/man1/corvane.1.gz, corvane-identify.1.gz  their manual pages
#   share/corvane/hashes.ini          the bundled hash list
#   share/doc/corvane/copyright, changelog.Debian.gz  as Debian wants them
# and on freedesktop systems
#   share/applications/example.greyfen.Corvane.desktop   menu entry, started in share/corvane
#   share/metainfo/example.greyfen.Corvane.metainfo.xml  AppStream description
#   share/icons/hicolor/SxS/apps/example.greyfen.Corvane.png
set(CORVANE_APP_ID example.greyfen.Corvane)

install(FILES ${PROJECT_SOURCE_DIR}/data/hashes.ini DESTINATION share/corvane)

# The manual pages with the project's version, and Debian's changelog; its
# policy wants them compressed with gzip -9n (no name, no time: the same
# bytes from every build).
find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(corvane_gzipped)
foreach(page corvane corvane-identify)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/man/${page}.1.in ${PROJECT_BINARY_DIR}/packaging/${page}.1 @ONLY)
  set(gzipped ${PROJECT_BINARY_DIR}/packaging/${page}.1.gz)
  add_custom_command(OUTPUT ${gzipped}
    COMMAND ${GZIP_EXECUTABLE} -9n -c ${PROJECT_BINARY_DIR}/packaging/${page}.1 > ${gzipped}
    DEPENDS ${PROJECT_BINARY_DIR}/packaging/${page}.1 VERBATIM)
  install(FILES ${gzipped} DESTINATION share/man/man1)
  list(APPEND corvane_gzipped ${gzipped})
endforeach()
set(changelog ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND ${GZIP_EXECUTABLE} -9n -c ${PROJECT_SOURCE_DIR}/packaging/changelog.Debian > ${changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog.Debian VERBATIM)
list(APPEND corvane_gzipped ${changelog})
add_custom_target(corvane_man ALL DEPENDS ${corvane_gzipped})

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
install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright ${changelog} DESTINATION share/doc/corvane)
# What lintian says of the package that is meant so, each with why.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides DESTINATION share/lintian/overrides
  RENAME corvane)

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
# Corvane checks game files; it is no game. Section games would put its
# programs in /usr/games and their pages in section 6, where no player looks
# for a checker.
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries' packages, found by dpkg-shlibdeps (dpkg-dev) from the binary.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
