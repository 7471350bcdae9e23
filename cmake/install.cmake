# cmake --install: the program in bin/, its data in share/tarvinox/data/ (where the installed
# program looks for it, relative to its own folder), a desktop entry and an icon made from the
# title card. Any prefix works: cmake --install build --prefix ~/.local
include(GNUInstallDirs)

install(TARGETS tarvinox RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(tarvinox_install_data)
foreach(n RANGE 1 29)
    list(APPEND tarvinox_install_data ${CMAKE_BINARY_DIR}/data/data${n}.dat)
endforeach()
install(FILES ${tarvinox_install_data} DESTINATION ${TARVINOX_INSTALL_DATADIR})

install(FILES ${TARVINOX_ICON} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)

# The entry names the program by its installed path, which is known only when installing.
install(CODE "
    set(TARVINOX_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tarvinox\")
    configure_file(\"${CMAKE_CURRENT_LIST_DIR}/tarvinox.desktop.in\" \"${CMAKE_BINARY_DIR}/tarvinox.desktop\" @ONLY)
")
install(FILES ${CMAKE_BINARY_DIR}/tarvinox.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
