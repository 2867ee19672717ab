# Runs at install time (install(SCRIPT)), when CMAKE_INSTALL_PREFIX is the
# installed tree's prefix: writes the desktop entry with that tree's program
# and hash-list folder, and installs it. Needs CORVANE_DESKTOP_IN/OUT.
if(CMAKE_INSTALL_PREFIX MATCHES "[\"'`$%\\\\\n]")
  # Such characters need escaping in Exec= and Path= that few launchers get right.
  message(FATAL_ERROR "The desktop entry can't name the prefix ${CMAKE_INSTALL_PREFIX}: "
                      "choose one without quotes, backslashes, $, % or `")
endif()
set(CORVANE_EXEC "${CMAKE_INSTALL_PREFIX}/bin/corvane")
if(CORVANE_EXEC MATCHES " ")
  set(CORVANE_EXEC "\"${CORVANE_EXEC}\"") # Exec= splits arguments at blanks
endif()
set(CORVANE_PATH "${CMAKE_INSTALL_PREFIX}/share/corvane")
configure_file("${CORVANE_DESKTOP_IN}" "${CORVANE_DESKTOP_OUT}" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE FILES "${CORVANE_DESKTOP_OUT}")
