# Tests for the data-file generator: the XM writer, the soundtrack measurements and the generated files.
add_executable(tarvinox_assets_tests assets_xm.cpp)
target_link_libraries(tarvinox_assets_tests PRIVATE tarvinox_xm tarvinox_soundcheck PkgConfig::OPENMPT GTest::gtest_main)
tarvinox_warnings(tarvinox_assets_tests)
gtest_discover_tests(tarvinox_assets_tests)

# The shared TGA and PNG encoders.
find_package(ZLIB REQUIRED)
add_executable(tarvinox_imagefiles_tests assets_imagefiles.cpp)
target_link_libraries(tarvinox_imagefiles_tests PRIVATE tarvinox_imagefiles ZLIB::ZLIB GTest::gtest_main)
tarvinox_warnings(tarvinox_imagefiles_tests)
gtest_discover_tests(tarvinox_imagefiles_tests)

# The generated files in the build's data folder (the tarvinox_data target keeps it current).
add_executable(tarvinox_assets_files_tests assets_files.cpp)
target_link_libraries(tarvinox_assets_files_tests PRIVATE tarvinox_soundcheck PkgConfig::OPENMPT GTest::gtest_main)
target_compile_definitions(tarvinox_assets_files_tests PRIVATE
    TARVINOX_DATA_DIR="${CMAKE_BINARY_DIR}/data"
    TARVINOX_ASSETGEN="$<TARGET_FILE:tarvinox-assetgen>")
add_dependencies(tarvinox_assets_files_tests tarvinox_data)
tarvinox_warnings(tarvinox_assets_files_tests)
gtest_discover_tests(tarvinox_assets_files_tests)

# The same files through the demo's own image loader.
if(TARGET tarvinox_shell AND TARGET tarvinox_platform)
    add_executable(tarvinox_assets_loader_tests assets_loader.cpp)
    target_link_libraries(tarvinox_assets_loader_tests PRIVATE tarvinox_shell tarvinox_platform GTest::gtest_main)
    target_compile_definitions(tarvinox_assets_loader_tests PRIVATE TARVINOX_DATA_DIR="${CMAKE_BINARY_DIR}/data")
    add_dependencies(tarvinox_assets_loader_tests tarvinox_data)
    tarvinox_warnings(tarvinox_assets_loader_tests)
    gtest_discover_tests(tarvinox_assets_loader_tests)
endif()
