# Writes SITE_DIR/files.json: {"name": size in bytes, ...} for each name in FILES (separated
# by "|", relative to SITE_DIR). The page reads it to show how much of the demo has loaded.
#   cmake -DSITE_DIR=folder -DFILES="a|b/c" -P site_files.cmake
string(REPLACE "|" ";" names "${FILES}")
set(entries)
foreach(name ${names})
    if(NOT EXISTS "${SITE_DIR}/${name}")
        message(FATAL_ERROR "site_files.cmake: ${SITE_DIR}/${name} is missing")
    endif()
    file(SIZE "${SITE_DIR}/${name}" size)
    list(APPEND entries "\"${name}\": ${size}")
endforeach()
string(REPLACE ";" ",\n  " body "${entries}")
file(WRITE "${SITE_DIR}/files.json" "{\n  ${body}\n}\n")
