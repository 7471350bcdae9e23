# Tests for the object renderer: transforms, fills, renderers, dots, wireframe and particles.
# The same tests run against the main build of the renderer, with each of its span sets, and
# against a build of the same sources with only the plain span set (over the plain effects).
set(render3d_test_sources
    ${CMAKE_CURRENT_LIST_DIR}/render3d_transforms_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/render3d_fills_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/render3d_renderers_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/render3d_points_test.cpp
)

add_library(tarvinox_render3d_portable STATIC ${TARVINOX_RENDER3D_SOURCES})
tarvinox_simd(tarvinox_render3d_portable OFF)
target_link_libraries(tarvinox_render3d_portable PUBLIC tarvinox_common tarvinox_fx_portable)
tarvinox_warnings(tarvinox_render3d_portable)

foreach(variant render3d render3d_portable)
    add_executable(tarvinox_${variant}_tests ${render3d_test_sources}
        ${CMAKE_CURRENT_LIST_DIR}/render3d_span_set_choice.cpp)
    target_link_libraries(tarvinox_${variant}_tests PRIVATE tarvinox_${variant} GTest::gtest_main)
    target_include_directories(tarvinox_${variant}_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/support)
    target_compile_definitions(tarvinox_${variant}_tests PRIVATE
        TARVINOX_RENDER3D_DATA="${TARVINOX_TEST_DATA}/render3d")
    tarvinox_warnings(tarvinox_${variant}_tests)
    gtest_discover_tests(tarvinox_${variant}_tests TEST_PREFIX "${variant}.")
endforeach()
# The main build picks its span set by the processor (the best Highway target it runs); the
# same tests run again with each span set forced: the plain spans always, each vector one where
# the build has it and the processor runs it (skipped elsewhere).
if(CMAKE_SYSTEM_PROCESSOR MATCHES "aarch64|arm64|ARM64")
    set(span_sets plain neon)
elseif(TARVINOX_PLATFORM STREQUAL "web")
    set(span_sets plain wasm)
else()
    set(span_sets plain ssse3 sse4 avx2 avx3)
endif()
foreach(spans ${span_sets})
    gtest_discover_tests(tarvinox_render3d_tests TEST_PREFIX "render3d_${spans}."
        PROPERTIES ENVIRONMENT "TARVINOX_SPAN_SET=${spans}" SKIP_RETURN_CODE 77)
endforeach()
# Each faster span set is held to the plain one on random spans.
target_sources(tarvinox_render3d_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/render3d_spans_test.cpp)
