# The demo shell: loader, start-up, the sequence, scene 1, and the real program in a window.
add_executable(shell_tests
    shell_loader_test.cpp
    shell_run_test.cpp
    shell_startup_test.cpp
    scene1_test.cpp
)
target_link_libraries(shell_tests PRIVATE tarvinox_test_support GTest::gtest_main)
tarvinox_warnings(shell_tests)
gtest_discover_tests(shell_tests DISCOVERY_TIMEOUT 60)
