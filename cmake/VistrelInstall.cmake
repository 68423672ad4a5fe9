# cmake --install puts the program and every file it reads in one folder (lib/vistrel), a
# launcher on the PATH (bin/vistrel), a desktop entry and an icon.
include(GNUInstallDirs)
set(VISTREL_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/vistrel)

if(VISTREL_BUILD_UI)
  install(TARGETS vistrel RUNTIME DESTINATION ${VISTREL_INSTALL_DIR})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/data/countries.xml ${PROJECT_SOURCE_DIR}/data/categories.xml
        DESTINATION ${VISTREL_INSTALL_DIR})
if(VISTREL_CATALOGUES)
  install(FILES ${VISTREL_CATALOGUES} DESTINATION ${VISTREL_INSTALL_DIR})
endif()

configure_file(${PROJECT_SOURCE_DIR}/packaging/vistrel-launcher.in ${CMAKE_BINARY_DIR}/packaging/vistrel @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/packaging/vistrel DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/vistrel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/vistrel.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
