# Benchmarks of whole frames: each scene's frame step at fixed clock readings, and the whole
# demo run offline (every frame and the soundtrack, no encoding) against real time. Both use
# the build's generated data files.
if(TARGET tarvinox_test_support)
    add_executable(tarvinox_scenes_bench ${CMAKE_CURRENT_LIST_DIR}/scenes_frames.cpp)
    target_link_libraries(tarvinox_scenes_bench PRIVATE tarvinox_test_support tarvinox_fx_reference benchmark::benchmark_main)
    target_compile_definitions(tarvinox_scenes_bench PRIVATE TARVINOX_BUILD_DIR="${CMAKE_BINARY_DIR}")
    add_dependencies(tarvinox_scenes_bench tarvinox_data)
    tarvinox_warnings(tarvinox_scenes_bench)
endif()

add_executable(tarvinox_demo_bench ${CMAKE_CURRENT_LIST_DIR}/demo_offline.cpp)
target_link_libraries(tarvinox_demo_bench PRIVATE tarvinox_shell benchmark::benchmark_main)
target_compile_definitions(tarvinox_demo_bench PRIVATE TARVINOX_BUILD_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(tarvinox_demo_bench tarvinox_data)
tarvinox_warnings(tarvinox_demo_bench)
