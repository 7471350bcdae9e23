# Reliability: whole offline runs with bad data, the real program without a display, the real
# data played through, and long runs. The long runs carry the label "longrun": the sanitizer
# pass leaves them out, as its allocator holds freed memory in quarantine.
foreach(part baddata display longrun)
    add_executable(reliability_${part}_tests reliability_${part}.cpp)
    target_link_libraries(reliability_${part}_tests PRIVATE tarvinox_test_support tarvinox_xm GTest::gtest_main)
    target_compile_definitions(reliability_${part}_tests PRIVATE
        TARVINOX_DATA_DIR="${CMAKE_BINARY_DIR}/data"
        TARVINOX_PROGRAM="$<TARGET_FILE:tarvinox>")
    add_dependencies(reliability_${part}_tests tarvinox tarvinox_data)
    tarvinox_warnings(reliability_${part}_tests)
endforeach()
gtest_discover_tests(reliability_baddata_tests TEST_PREFIX reliability. DISCOVERY_TIMEOUT 60
                     PROPERTIES TIMEOUT 900)
gtest_discover_tests(reliability_display_tests TEST_PREFIX reliability. DISCOVERY_TIMEOUT 60
                     PROPERTIES TIMEOUT 120)
gtest_discover_tests(reliability_longrun_tests TEST_PREFIX reliability. DISCOVERY_TIMEOUT 60
                     PROPERTIES TIMEOUT 1800 LABELS longrun)
