# The GNU C library's rand() as the Windows and browser builds compile it in place of their own
# C library's generator.
add_executable(tarvinox_rand_tests ${CMAKE_CURRENT_LIST_DIR}/rand_test.cpp
    ${PROJECT_SOURCE_DIR}/src/common/glibc_rand.cpp)
target_link_libraries(tarvinox_rand_tests PRIVATE GTest::gtest_main)
tarvinox_warnings(tarvinox_rand_tests)
gtest_discover_tests(tarvinox_rand_tests TEST_PREFIX "rand.")
