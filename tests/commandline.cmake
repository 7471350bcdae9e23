# The demo's command line and data search, and the real program's answers to them.
add_executable(commandline_tests commandline_test.cpp)
target_link_libraries(commandline_tests PRIVATE tarvinox_shell GTest::gtest_main)
target_compile_definitions(commandline_tests PRIVATE TARVINOX_PROGRAM="$<TARGET_FILE:tarvinox>")
add_dependencies(commandline_tests tarvinox)
tarvinox_warnings(commandline_tests)
gtest_discover_tests(commandline_tests DISCOVERY_TIMEOUT 60)
