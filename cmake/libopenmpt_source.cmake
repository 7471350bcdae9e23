# libopenmpt from Debian's source package (0.6.9), fetched by scripts/lib/debian-fetch into a
# cache folder and compiled by the build's own compiler into a static library: by emcc for the
# browser version, by the cross compilers for Windows and ARM64 (cmake/libopenmpt/). Only its
# plain C++ sources are taken; no zlib, mpg123 or Vorbis (the soundtrack needs none of them).
#
# In: TARVINOX_LIBOPENMPT_SOURCE, the unpacked source tree. Out: the target openmpt_source.

if(NOT TARVINOX_LIBOPENMPT_SOURCE OR NOT EXISTS ${TARVINOX_LIBOPENMPT_SOURCE}/libopenmpt/libopenmpt.hpp)
    message(FATAL_ERROR "TARVINOX_LIBOPENMPT_SOURCE must name libopenmpt's unpacked source (scripts/lib/debian-fetch fetches it)")
endif()
set(mpt ${TARVINOX_LIBOPENMPT_SOURCE})

# The library's own source lists, read from its automake file so that they match the release.
file(STRINGS ${mpt}/Makefile.am mpt_lines REGEX "^MPT_FILES_(COMMON|SOUNDLIB|SOUNDDSP) \\+= .*\\.cpp$")
set(mpt_sources)
foreach(line ${mpt_lines})
    string(REGEX REPLACE "^MPT_FILES_[A-Z]+ \\+= " "" file "${line}")
    list(APPEND mpt_sources ${mpt}/${file})
endforeach()
list(LENGTH mpt_sources mpt_count)
if(mpt_count LESS 100)
    message(FATAL_ERROR "libopenmpt's Makefile.am lists only ${mpt_count} sources; is the source complete?")
endif()
list(APPEND mpt_sources
    ${mpt}/libopenmpt/libopenmpt_c.cpp
    ${mpt}/libopenmpt/libopenmpt_cxx.cpp
    ${mpt}/libopenmpt/libopenmpt_ext_impl.cpp
    ${mpt}/libopenmpt/libopenmpt_impl.cpp)

add_library(openmpt_source STATIC ${mpt_sources})
set_target_properties(openmpt_source PROPERTIES CXX_STANDARD 17 CXX_EXTENSIONS OFF)
target_compile_definitions(openmpt_source PRIVATE LIBOPENMPT_BUILD)
target_include_directories(openmpt_source
    PRIVATE ${mpt} ${mpt}/src ${mpt}/common ${mpt}/build/svn_version
    # The demo includes <libopenmpt/libopenmpt.hpp>, as with the system's library.
    PUBLIC ${mpt})
target_compile_options(openmpt_source PRIVATE -w)
