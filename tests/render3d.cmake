# Tests for the object renderer: transforms, fills, renderers, dots, wireframe and particles.
add_executable(tarvinox_render3d_tests
    render3d_transforms_test.cpp
    render3d_fills_test.cpp
    render3d_renderers_test.cpp
    render3d_points_test.cpp
)
target_link_libraries(tarvinox_render3d_tests PRIVATE tarvinox_render3d GTest::gtest_main)
target_compile_definitions(tarvinox_render3d_tests PRIVATE
    TARVINOX_RENDER3D_DATA="${TARVINOX_TEST_DATA}/render3d")
tarvinox_warnings(tarvinox_render3d_tests)
gtest_discover_tests(tarvinox_render3d_tests)
