# The core tests, named once for both builds: tests/unit builds them for
# Linux, tests/windows for Windows, to run under Wine. A test file added here
# runs in both.

# In one binary everywhere: unit_tests here, core_tests under Wine.
set(corvane_core_test_sources
  ${CMAKE_CURRENT_LIST_DIR}/main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/match_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hash_list_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zip_reader_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/digest_reader_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_facts_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/near_miss_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/search_places_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/regular_file_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shown_text_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine_names_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine_rules_test.cpp
)

# Binaries of their own on Linux, where they define read() (the pool of
# threads also for ThreadSanitizer); in core_tests under Wine.
set(corvane_pool_test_sources ${CMAKE_CURRENT_LIST_DIR}/file_pool_test.cpp ${CMAKE_CURRENT_LIST_DIR}/file_work_test.cpp)
set(corvane_file_source_test_sources ${CMAKE_CURRENT_LIST_DIR}/file_source_test.cpp)
