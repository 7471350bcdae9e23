# Tests for the pixel effects. The same tests run against the main build of the effects (its vector paths) and
# against a build of the same sources with the plain packed-integer paths.
set(fx_test_sources
    ${CMAKE_CURRENT_LIST_DIR}/fx_pixels_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fx_filters_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fx_water_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fx_lines_test.cpp
)

add_library(tarvinox_fx_portable STATIC ${TARVINOX_FX_SOURCES})
tarvinox_simd(tarvinox_fx_portable OFF)
target_link_libraries(tarvinox_fx_portable PUBLIC tarvinox_common)
tarvinox_warnings(tarvinox_fx_portable)

foreach(variant fx fx_portable)
    add_executable(tarvinox_${variant}_tests ${fx_test_sources})
    target_link_libraries(tarvinox_${variant}_tests PRIVATE tarvinox_${variant} tarvinox_fx_reference GTest::gtest_main)
    tarvinox_warnings(tarvinox_${variant}_tests)
    gtest_discover_tests(tarvinox_${variant}_tests TEST_PREFIX "${variant}.")
endforeach()
