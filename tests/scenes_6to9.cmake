# Scenes 6 to 9: the water surface, the textured object with its overlay, the spinning pipe and
# the turning lettering.
add_executable(scenes_6to9_tests scenes_6to9_test.cpp)
target_link_libraries(scenes_6to9_tests PRIVATE tarvinox_test_support GTest::gtest_main)
tarvinox_warnings(scenes_6to9_tests)
gtest_discover_tests(scenes_6to9_tests DISCOVERY_TIMEOUT 60)
