# Benchmarks of whole frames: each scene's frame step at fixed clock readings, and the whole
# demo run offline (every frame and the soundtrack, no encoding) against real time. Both use
# the build's generated data files. The scenes benchmark drives the scenes through the tests'
# scene harness (tests/support), which needs neither GoogleTest nor the tests: without the
# tests it is built from that source here.
if(TARGET tarvinox_test_support)
    set(scenes_bench_harness tarvinox_test_support)
else()
    add_library(tarvinox_scenes_bench_harness STATIC ${PROJECT_SOURCE_DIR}/tests/support/scene_harness.cpp)
    target_include_directories(tarvinox_scenes_bench_harness PUBLIC ${PROJECT_SOURCE_DIR}/tests/support)
    target_compile_definitions(tarvinox_scenes_bench_harness PRIVATE
        TARVINOX_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
    target_link_libraries(tarvinox_scenes_bench_harness PUBLIC tarvinox_shell tarvinox_scenes tarvinox_platform
        tarvinox_xm tarvinox_imagefiles)
    tarvinox_warnings(tarvinox_scenes_bench_harness)
    set(scenes_bench_harness tarvinox_scenes_bench_harness)
endif()
add_executable(tarvinox_scenes_bench ${CMAKE_CURRENT_LIST_DIR}/scenes_frames.cpp)
target_link_libraries(tarvinox_scenes_bench PRIVATE ${scenes_bench_harness} tarvinox_fx_reference
    benchmark::benchmark_main)
target_compile_definitions(tarvinox_scenes_bench PRIVATE TARVINOX_BUILD_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(tarvinox_scenes_bench tarvinox_data)
tarvinox_warnings(tarvinox_scenes_bench)

add_executable(tarvinox_demo_bench ${CMAKE_CURRENT_LIST_DIR}/demo_offline.cpp)
target_link_libraries(tarvinox_demo_bench PRIVATE tarvinox_shell benchmark::benchmark_main)
target_compile_definitions(tarvinox_demo_bench PRIVATE TARVINOX_BUILD_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(tarvinox_demo_bench tarvinox_data)
tarvinox_warnings(tarvinox_demo_bench)
