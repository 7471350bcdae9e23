# The demo shell: loader, start-up, the sequence frame by frame, scene 1.
add_executable(shell_tests
    shell_loader_test.cpp
    shell_run_test.cpp
    shell_sequence_test.cpp
    shell_startup_test.cpp
    scene1_test.cpp
)
target_link_libraries(shell_tests PRIVATE tarvinox_test_support GTest::gtest_main)
tarvinox_warnings(shell_tests)
gtest_discover_tests(shell_tests DISCOVERY_TIMEOUT 60)

# The whole demo offline with the real data files (made by the build into <build>/data/), and
# the viewer's settings played over them.
add_executable(demo_whole_tests demo_whole_test.cpp shell_settings_test.cpp)
target_link_libraries(demo_whole_tests PRIVATE tarvinox_test_support GTest::gtest_main)
target_compile_definitions(demo_whole_tests PRIVATE TARVINOX_BUILD_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(demo_whole_tests tarvinox_data)
tarvinox_warnings(demo_whole_tests)
gtest_discover_tests(demo_whole_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 900)
