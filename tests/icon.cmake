# The desktop icon's mark.
add_executable(icon_tests icon_test.cpp)
target_link_libraries(icon_tests PRIVATE tarvinox_iconfile GTest::gtest_main)
tarvinox_warnings(icon_tests)
gtest_discover_tests(icon_tests DISCOVERY_TIMEOUT 60)
