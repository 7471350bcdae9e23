# The built-in mesh catalogue: figures and invariants of every mesh, and byte-for-byte
# regeneration of the committed tables.
add_executable(mesh_test mesh_catalogue_test.cpp mesh_regenerate_test.cpp)
target_link_libraries(mesh_test PRIVATE tarvinox_mesh GTest::gtest_main)
target_compile_definitions(mesh_test PRIVATE
    TARVINOX_MESHGEN="$<TARGET_FILE:tarvinox-meshgen>"
    TARVINOX_MESH_SOURCES="${PROJECT_SOURCE_DIR}/src/mesh")
add_dependencies(mesh_test tarvinox-meshgen)
tarvinox_warnings(mesh_test)
gtest_discover_tests(mesh_test)
