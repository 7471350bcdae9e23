# Test support shared by the scene and whole-run tests.
add_library(tarvinox_test_support STATIC support/scene_harness.cpp support/demo_fixture.cpp)
target_include_directories(tarvinox_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/support)
target_compile_definitions(tarvinox_test_support PUBLIC TARVINOX_TEST_DATA_DIR="${TARVINOX_TEST_DATA}")
target_link_libraries(tarvinox_test_support PUBLIC tarvinox_shell tarvinox_scenes tarvinox_platform tarvinox_xm tarvinox_imagefiles)
tarvinox_warnings(tarvinox_test_support)
