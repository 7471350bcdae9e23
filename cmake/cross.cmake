# The Windows x86-64 and Linux ARM64 builds (scripts/cross): the same sources with the desktop
# backends, cross-compiled against SDL2, libopenmpt and GoogleTest built for the target from
# Debian's sources. The data generators stay native (their maths would be another platform's):
# the program takes the native build's data/ folder, copied beside it.
set(TARVINOX_BENCH OFF CACHE BOOL "Build the benchmarks" FORCE)
set(TARVINOX_DATA_DIR "" CACHE PATH "The native build's data/ folder, copied beside the program")

# SDL2 and libopenmpt are linked in; pkg-config's static flags name the system libraries SDL2
# needs on the target. Its -mwindows is left to the program alone: the tools and the tests are
# console programs.
set(sdl2_link ${SDL2_STATIC_LDFLAGS})
list(REMOVE_ITEM sdl2_link -mwindows)
set_property(TARGET PkgConfig::SDL2 PROPERTY INTERFACE_LINK_LIBRARIES ${sdl2_link})
set_property(TARGET PkgConfig::SDL2 PROPERTY INTERFACE_LINK_OPTIONS "")
if(WIN32)
    # The C and C++ runtimes too: one tarvinox.exe that needs no DLL beside it.
    add_link_options(-static)
endif()

# The tests that run on the target: the renderer's, the effects' and rand()'s. They run
# through the toolchain's emulator (Wine, qemu), listed when ctest starts, not at build time.
set(TARVINOX_TEST_PARTS render3d fx rand)
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

if(WIN32)
    # A program started from Explorer opens no console window; one started from a console
    # writes its messages there (src/platform/windows).
    set(TARVINOX_GUI_LINK_OPTIONS -mwindows)
endif()

if(TARVINOX_DATA_DIR)
    add_custom_target(tarvinox_data ALL
        COMMAND ${CMAKE_COMMAND} -E copy_directory ${TARVINOX_DATA_DIR} ${CMAKE_BINARY_DIR}/data
        COMMENT "Copying the native build's data files")
endif()
