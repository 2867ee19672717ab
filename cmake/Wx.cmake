# Two interface targets: wx::base for the core (no GUI), wx::gui for the window.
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

find_program(WXRC_EXECUTABLE NAMES wxrc wxrc-3.2 REQUIRED)
