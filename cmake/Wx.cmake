# Two interface targets: wx::base for the core (no GUI), wx::gui for the window.
# FindwxWidgets answers one component list per call, so it is asked twice.
find_package(wxWidgets 3.2 REQUIRED COMPONENTS base)
add_library(wx_base INTERFACE)
target_include_directories(wx_base SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(wx_base INTERFACE ${wxWidgets_DEFINITIONS})
target_compile_options(wx_base INTERFACE ${wxWidgets_CXX_FLAGS})
target_link_libraries(wx_base INTERFACE ${wxWidgets_LIBRARIES})
add_library(wx::base ALIAS wx_base)

find_package(wxWidgets 3.2 REQUIRED COMPONENTS xrc html xml adv core base)
add_library(wx_gui INTERFACE)
target_include_directories(wx_gui SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(wx_gui INTERFACE ${wxWidgets_DEFINITIONS})
target_compile_options(wx_gui INTERFACE ${wxWidgets_CXX_FLAGS})
target_link_libraries(wx_gui INTERFACE ${wxWidgets_LIBRARIES})
add_library(wx::gui ALIAS wx_gui)

find_program(WXRC_EXECUTABLE NAMES wxrc wxrc-3.2 REQUIRED)
