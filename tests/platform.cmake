# Tests for the platform layers: the offline console, the module player's syncs, the window.
add_executable(tarvinox_platform_tests platform_console.cpp platform_music.cpp)
target_link_libraries(tarvinox_platform_tests PRIVATE tarvinox_platform tarvinox_xm GTest::gtest_main)
tarvinox_warnings(tarvinox_platform_tests)
gtest_discover_tests(tarvinox_platform_tests)
