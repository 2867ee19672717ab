# The Windows program's folder, as the zip and the installer ship it:
#   corvane.exe, hashes.ini, LICENSE.txt, THIRD-PARTY-LICENSES.txt, README.txt
# The texts get Windows line ends, for Notepad.
set(windows_texts ${PROJECT_BINARY_DIR}/windows-texts)

function(corvane_windows_text source name)
  file(READ "${source}" text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE "${windows_texts}/${name}" "${text}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
endfunction()

corvane_windows_text(${PROJECT_SOURCE_DIR}/LICENSE LICENSE.txt)
# The README names the project's version.
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt.in ${windows_texts}/README.unix @ONLY)
corvane_windows_text(${windows_texts}/README.unix README.txt)

# The licences of what is linked into corvane.exe, from the packages it was
# built from: the toolkit's prefix keeps those of its sources; the MinGW-w64
# runtime and GCC's runtime libraries come with Debian's compiler packages.
set(licences "Corvane for Windows links these libraries into corvane.exe. Their licences follow.\n")
function(corvane_add_licence title file)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "Licence text of ${title} not found: ${file}")
  endif()
  file(READ "${file}" text)
  string(REPEAT "=" 78 rule)
  set(licences "${licences}\n${rule}\n${title}\n${rule}\n\n${text}" PARENT_SCOPE)
endfunction()
# wxWidgets_DIR is <toolkit prefix>/lib/cmake/wxWidgets.
get_filename_component(CORVANE_WX_LICENCES "${wxWidgets_DIR}/../../../share/licenses" ABSOLUTE)
corvane_add_licence("wxWidgets 3.2 (wxWindows Library Licence, Version 3.1)" ${CORVANE_WX_LICENCES}/wxWidgets.txt)
corvane_add_licence("zlib (zlib licence; Debian's copyright file of libz-mingw-w64)" ${CORVANE_WX_LICENCES}/zlib.txt)
corvane_add_licence("libpng 1.6 (PNG Reference Library License version 2)" ${CORVANE_WX_LICENCES}/libpng.txt)
corvane_add_licence("Expat (MIT licence)" ${CORVANE_WX_LICENCES}/expat.txt)
corvane_add_licence("MinGW-w64 runtime and winpthreads (Debian's copyright file of mingw-w64)"
  /usr/share/doc/mingw-w64-x86-64-dev/copyright)
corvane_add_licence("GCC runtime libraries: libgcc and libstdc++ (GPL 3 with the GCC Runtime Library Exception; Debian's copyright file of gcc-mingw-w64)"
  /usr/share/doc/gcc-mingw-w64-base/copyright)
file(WRITE "${windows_texts}/THIRD-PARTY-LICENSES.unix" "${licences}")
corvane_windows_text("${windows_texts}/THIRD-PARTY-LICENSES.unix" THIRD-PARTY-LICENSES.txt)

install(FILES ${PROJECT_SOURCE_DIR}/data/hashes.ini
              ${windows_texts}/LICENSE.txt ${windows_texts}/README.txt ${windows_texts}/THIRD-PARTY-LICENSES.txt
        DESTINATION .)
