# Benchmarks of the pixel effects: each fast version beside its plain reference.
add_executable(tarvinox_fx_bench ${CMAKE_CURRENT_LIST_DIR}/fx_filters.cpp)
target_link_libraries(tarvinox_fx_bench PRIVATE tarvinox_fx tarvinox_fx_reference benchmark::benchmark_main)
tarvinox_warnings(tarvinox_fx_bench)
