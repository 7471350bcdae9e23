# The browser version: the same sources built by emcc (configure with emcmake), with the web
# console and music backends, libopenmpt compiled from source, and the page in build/site/.
if(NOT EMSCRIPTEN)
    message(FATAL_ERROR "TARVINOX_PLATFORM=web needs emscripten's toolchain: configure with emcmake cmake")
endif()
# The tests and benchmarks link GoogleTest and Google Benchmark, which exist only natively;
# the browser has its own tests (tests/web) and its own frame benchmark.
set(TARVINOX_TESTS OFF CACHE BOOL "Build the tests" FORCE)
set(TARVINOX_BENCH OFF CACHE BOOL "Build the benchmarks" FORCE)

# The console's error type travels to the demo's one handler, and libopenmpt reports a bad
# module by throwing: C++ exceptions are caught, not turned into aborts.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

include(${CMAKE_CURRENT_LIST_DIR}/libopenmpt_source.cmake)

# The demo's own code uses WebAssembly's 128-bit SIMD (every current browser runs it): the
# compiler vectorises loops as it does natively, and the vector paths of the fills and the
# effects (Highway) are built for it, SIMD128 being their one target here. Those paths give the
# same bits as the plain ones (the desktop's tests and the same-pixels test hold them to it).
# libopenmpt, added above, keeps its plain build.
add_compile_options(-msimd128)
