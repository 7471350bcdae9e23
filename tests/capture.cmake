# The capture program: its command line and timeline, and whole captures read back with
# ffprobe and ffmpeg, compared with an offline run of the same build.
add_executable(capture_tests capture_units_test.cpp capture_run_test.cpp)
target_link_libraries(capture_tests PRIVATE tarvinox_capture tarvinox_shell tarvinox_test_support GTest::gtest_main)
target_compile_definitions(capture_tests PRIVATE
    TARVINOX_CAPTURE_PROGRAM="$<TARGET_FILE:tarvinox-capture>"
    TARVINOX_BUILD_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(capture_tests tarvinox-capture tarvinox_data)
tarvinox_warnings(capture_tests)
gtest_discover_tests(capture_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
