# cmake --install: the program in bin/, its data in share/tarvinox/data/ (where the installed
# program looks for it, relative to its own folder), a desktop entry, the icon at every hicolor
# size, the AppStream metainfo and the manual page tarvinox(6). Any prefix works:
#   cmake --install build --prefix ~/.local
# Configured with -DCMAKE_INSTALL_BINDIR=games it installs as Debian installs games: the
# program in games/, its data in share/games/tarvinox/data/ (where a program in games/ looks).
include(GNUInstallDirs)

set(TARVINOX_APPSTREAM_ID org.tarvinox.tarvinox)
if(CMAKE_INSTALL_BINDIR STREQUAL "games")
    set(tarvinox_data_destination ${CMAKE_INSTALL_DATADIR}/games/tarvinox/data)
else()
    set(tarvinox_data_destination ${TARVINOX_INSTALL_DATADIR})
endif()

install(TARGETS tarvinox RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(tarvinox_install_data)
foreach(name ${TARVINOX_DATA_FILES})
    list(APPEND tarvinox_install_data ${CMAKE_BINARY_DIR}/data/${name})
endforeach()
install(FILES ${tarvinox_install_data} DESTINATION ${tarvinox_data_destination})

install(DIRECTORY ${TARVINOX_ICON_THEME} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# The desktop entry names the program by its installed path and the manual page names the data
# folder, which are known only when installing. The dates are the build's (SOURCE_DATE_EPOCH
# when it is set, as a release sets it to the commit's time).
install(CODE "
    set(TARVINOX_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tarvinox\")
    set(DATADIR \"\${CMAKE_INSTALL_PREFIX}/${tarvinox_data_destination}\")
    set(VERSION \"${PROJECT_VERSION}\")
    set(APPSTREAM_ID \"${TARVINOX_APPSTREAM_ID}\")
    string(TIMESTAMP DATE \"%Y-%m-%d\" UTC)
    configure_file(\"${CMAKE_CURRENT_LIST_DIR}/tarvinox.desktop.in\" \"${CMAKE_BINARY_DIR}/install/tarvinox.desktop\" @ONLY)
    configure_file(\"${CMAKE_SOURCE_DIR}/packaging/tarvinox.6\" \"${CMAKE_BINARY_DIR}/install/tarvinox.6\" @ONLY)
    configure_file(\"${CMAKE_SOURCE_DIR}/packaging/tarvinox.metainfo.xml.in\"
                   \"${CMAKE_BINARY_DIR}/install/${TARVINOX_APPSTREAM_ID}.metainfo.xml\" @ONLY)
")
install(FILES ${CMAKE_BINARY_DIR}/install/tarvinox.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/install/${TARVINOX_APPSTREAM_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_BINARY_DIR}/install/tarvinox.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
