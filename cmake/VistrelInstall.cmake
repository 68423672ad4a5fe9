# cmake --install puts the program and every file it reads in one folder (lib/vistrel), a
# launcher on the PATH (bin/vistrel), a desktop entry, the AppStream metadata and an icon. The
# launcher finds the folder relative to itself, so the prefix may be given at install time
# (--prefix ~/.local) and a packager may stage the files under DESTDIR.
include(GNUInstallDirs)
set(VISTREL_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/vistrel)
set(VISTREL_APP_ID org.vistrel.Vistrel)

if(VISTREL_BUILD_UI)
  install(TARGETS vistrel RUNTIME DESTINATION ${VISTREL_INSTALL_DIR})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/data/countries.xml ${PROJECT_SOURCE_DIR}/data/categories.xml
        DESTINATION ${VISTREL_INSTALL_DIR})
if(VISTREL_CATALOGUES)
  install(FILES ${VISTREL_CATALOGUES} DESTINATION ${VISTREL_INSTALL_DIR})
endif()

file(RELATIVE_PATH VISTREL_LAUNCHER_TO_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${VISTREL_INSTALL_DIR})
configure_file(${PROJECT_SOURCE_DIR}/packaging/vistrel-launcher.in ${CMAKE_BINARY_DIR}/packaging/vistrel @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/packaging/vistrel DESTINATION ${CMAKE_INSTALL_BINDIR})

# The desktop entry names the launcher by its full path, so that a per-user install starts from
# the menu even where <prefix>/bin is not on the session's PATH.
if(IS_ABSOLUTE ${CMAKE_INSTALL_BINDIR})
  set(launcher_folder ${CMAKE_INSTALL_BINDIR})
else()
  set(launcher_folder "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}")
endif()
set(desktop_entry ${CMAKE_BINARY_DIR}/packaging/${VISTREL_APP_ID}.desktop)
configure_file(${PROJECT_SOURCE_DIR}/cmake/VistrelDesktopEntry.cmake.in
               ${CMAKE_BINARY_DIR}/packaging/VistrelDesktopEntry.cmake @ONLY)
install(SCRIPT ${CMAKE_BINARY_DIR}/packaging/VistrelDesktopEntry.cmake)
install(FILES ${desktop_entry} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${VISTREL_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/vistrel.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${VISTREL_APP_ID}.svg)
