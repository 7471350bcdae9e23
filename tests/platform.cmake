# Tests for the platform layers: the offline console, the module player's syncs, the window.
add_executable(tarvinox_platform_tests platform_console.cpp platform_music.cpp platform_files.cpp)
target_link_libraries(tarvinox_platform_tests PRIVATE tarvinox_platform tarvinox_xm GTest::gtest_main)
tarvinox_warnings(tarvinox_platform_tests)
gtest_discover_tests(tarvinox_platform_tests)

# The real window, on a virtual X server; label "window" selects these.
# X11 comes with SDL2's development files; the test asks the window to close through it.
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
add_executable(tarvinox_platform_window_tests platform_window.cpp)
target_link_libraries(tarvinox_platform_window_tests PRIVATE tarvinox_platform PkgConfig::X11 GTest::gtest_main)
tarvinox_warnings(tarvinox_platform_window_tests)
# Its display numbers start apart from the window tests' that may run beside it (see
# tests/window/run_window_test.sh).
add_test(NAME platform_window
         COMMAND xvfb-run -a -n 120 -s "-screen 0 1024x768x24" $<TARGET_FILE:tarvinox_platform_window_tests>)
set_tests_properties(platform_window PROPERTIES LABELS window TIMEOUT 60)
