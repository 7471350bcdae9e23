# Benchmarks of the object renderer: fill rates, renderers and transforms.
add_executable(tarvinox_render3d_bench ${CMAKE_CURRENT_LIST_DIR}/render3d_fills.cpp)
target_link_libraries(tarvinox_render3d_bench PRIVATE tarvinox_render3d benchmark::benchmark_main)
tarvinox_warnings(tarvinox_render3d_bench)

# The span sets on their own, for comparing each vector set with the plain one.
add_executable(tarvinox_render3d_spans_bench ${CMAKE_CURRENT_LIST_DIR}/render3d_spans.cpp)
target_link_libraries(tarvinox_render3d_spans_bench PRIVATE tarvinox_render3d benchmark::benchmark_main)
tarvinox_warnings(tarvinox_render3d_spans_bench)

# rotateObject on a built-in mesh: the plain turn beside the vector one.
add_executable(tarvinox_render3d_transforms_bench ${CMAKE_CURRENT_LIST_DIR}/render3d_transforms.cpp)
target_link_libraries(tarvinox_render3d_transforms_bench PRIVATE tarvinox_render3d tarvinox_mesh
    benchmark::benchmark_main)
tarvinox_warnings(tarvinox_render3d_transforms_bench)
