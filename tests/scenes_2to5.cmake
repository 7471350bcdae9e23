# Scenes 2 to 5: golden frames and scene behaviour through the scene harness.
add_executable(scenes_2to5_test scenes_2to5_test.cpp)
target_link_libraries(scenes_2to5_test PRIVATE tarvinox_test_support tarvinox_scenes tarvinox_mesh GTest::gtest_main)
tarvinox_warnings(scenes_2to5_test)
gtest_discover_tests(scenes_2to5_test DISCOVERY_TIMEOUT 60)
