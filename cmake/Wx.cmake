# Two interface targets: wx::base for the core (no GUI), wx::gui for the window.

# The host's wxrc embeds the interface resources, for the Windows build too:
# its output compiles unchanged there.
find_program(WXRC_EXECUTABLE NAMES wxrc wxrc-3.2 REQUIRED)

if(WIN32)
  # The cross-built static toolkit (scripts/windows-toolkit.sh) comes with its
  # own CMake package, which defines wx::base, wx::core, ...
  set(wxWidgets_USE_STATIC ON)
  find_package(wxWidgets 3.2 REQUIRED CONFIG COMPONENTS base core xml xrc html adv)
  add_library(wx_gui INTERFACE)
  target_link_libraries(wx_gui INTERFACE wx::xrc wx::html wx::xml wx::adv wx::core wx::base)
  add_library(wx::gui ALIAS wx_gui)
  return()
endif()

# FindwxWidgets answers one component list per call, so it is asked twice.
function(corvane_wx_target name)
  find_package(wxWidgets 3.2 REQUIRED COMPONENTS ${ARGN})
  add_library(wx_${name} INTERFACE)
  target_include_directories(wx_${name} SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(wx_${name} INTERFACE ${wxWidgets_DEFINITIONS})
  target_compile_options(wx_${name} INTERFACE ${wxWidgets_CXX_FLAGS})
  target_link_libraries(wx_${name} INTERFACE ${wxWidgets_LIBRARIES})
  add_library(wx::${name} ALIAS wx_${name})
endfunction()

corvane_wx_target(base base)
corvane_wx_target(gui xrc html xml adv core base)
