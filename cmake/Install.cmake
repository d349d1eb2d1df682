# Where everything goes on `cmake --install`, and the Debian package built from it.
include(GNUInstallDirs)

install(TARGETS ZemSorn_Standalone RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(TARGET ZemSorn_LV2)
    install(DIRECTORY "$<TARGET_PROPERTY:ZemSorn_LV2,JUCE_PLUGIN_ARTEFACT_FILE>"
            DESTINATION ${CMAKE_INSTALL_LIBDIR}/lv2
            USE_SOURCE_PERMISSIONS)
endif()

if(TARGET ZemSorn_VST3)
    install(DIRECTORY "$<TARGET_PROPERTY:ZemSorn_VST3,JUCE_PLUGIN_ARTEFACT_FILE>"
            DESTINATION ${CMAKE_INSTALL_LIBDIR}/vst3
            USE_SOURCE_PERMISSIONS)
endif()

set(ZEM_LINUX_RESOURCES ${CMAKE_CURRENT_SOURCE_DIR}/resources/linux)
install(FILES ${ZEM_LINUX_RESOURCES}/zem-sorn.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 32 48 64 128 256)
    install(FILES ${ZEM_LINUX_RESOURCES}/icons/${size}x${size}/zem-sorn.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${ZEM_LINUX_RESOURCES}/zem-sorn-render.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/resources/OFL.txt)
    install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/resources/OFL.txt
            DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME FONT-LICENSE-OFL.txt)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zem-sorn)
set(CPACK_PACKAGE_VENDOR "KARNWORKS")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Optical vocal compressor (stand-alone, LV2, VST3, renderer)")
set(CPACK_PACKAGE_CONTACT "KARNWORKS <support@karnworks.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_LICENSE GPL-3)
# Dependencies come from the libraries the binaries really link.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Optical-style vocal compressor for singers, podcasters and mix engineers.\n ZEM-SORN ships as a stand-alone JACK/ALSA app, LV2 and VST3 plug-ins\n and the zem-sorn-render command-line renderer.")
include(CPack)
