# The Windows program's resources (icon, version, manifest), compiled by MinGW's windres into
# tarvinox_resources, which the program links. The icon is drawn by the native build's
# tarvinox-icon (the generators stay native), as its data files are.
set(TARVINOX_ICON_FILE "" CACHE FILEPATH "The native build's icon/tarvinox.ico, the Windows program's icon")
if(NOT TARVINOX_ICON_FILE)
    message(FATAL_ERROR "The Windows program takes its icon from a native build: "
                        "-DTARVINOX_ICON_FILE=<native build>/icon/tarvinox.ico (scripts/cross passes it)")
endif()
enable_language(RC)

# Windows writes a version as four numbers.
set(version_numbers ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR} ${PROJECT_VERSION_PATCH} ${PROJECT_VERSION_TWEAK})
list(TRANSFORM version_numbers REPLACE "^$" "0")
list(JOIN version_numbers "," TARVINOX_VERSION_COMMAS)
list(JOIN version_numbers "." TARVINOX_VERSION_QUAD)

set(TARVINOX_MANIFEST_FILE ${CMAKE_CURRENT_BINARY_DIR}/tarvinox.manifest)
configure_file(${CMAKE_CURRENT_LIST_DIR}/tarvinox.manifest ${TARVINOX_MANIFEST_FILE} @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/tarvinox.rc.in ${CMAKE_CURRENT_BINARY_DIR}/tarvinox.rc @ONLY)
add_library(tarvinox_resources OBJECT ${CMAKE_CURRENT_BINARY_DIR}/tarvinox.rc)
set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/tarvinox.rc APPEND PROPERTY
             OBJECT_DEPENDS ${TARVINOX_ICON_FILE} ${TARVINOX_MANIFEST_FILE})
