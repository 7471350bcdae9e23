# Tests for the data-file generator: the XM writer and the generated files.
add_executable(tarvinox_assets_tests assets_xm.cpp)
target_link_libraries(tarvinox_assets_tests PRIVATE tarvinox_xm PkgConfig::OPENMPT GTest::gtest_main)
tarvinox_warnings(tarvinox_assets_tests)
gtest_discover_tests(tarvinox_assets_tests)
