# Where everything goes on `cmake --install`, and the Debian package built from it.
include(GNUInstallDirs)

install(TARGETS ZemSorn_Standalone RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET zem-sorn-render)
    install(TARGETS zem-sorn-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# Hosts search <prefix>/lib/lv2 and <prefix>/lib/vst3, never the multiarch
# folder that GNUInstallDirs picks for /usr on Debian. The VST3 bundle is
# JUCE's, the LV2 bundle the product's own (lv2/).
set(ZEM_BUNDLES)
if(TARGET ZemSorn_VST3)
    list(APPEND ZEM_BUNDLES "vst3|$<GENEX_EVAL:$<TARGET_PROPERTY:ZemSorn_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>")
endif()
if(TARGET ZemSornLv2)
    list(APPEND ZEM_BUNDLES "lv2|$<TARGET_FILE_DIR:ZemSornLv2>")
endif()
foreach(entry IN LISTS ZEM_BUNDLES)
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 folder)
    list(GET entry 1 source)
    install(DIRECTORY "${source}" DESTINATION lib/${folder} USE_SOURCE_PERMISSIONS)
    # A copied folder is not stripped with the programs (`cmake --install --strip`,
    # the package): strip the plug-in library in it the way Debian does.
    set(bundle "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/${folder}/$<TARGET_PROPERTY:ZemSorn,JUCE_PRODUCT_NAME>.${folder}")
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            file(GLOB_RECURSE libraries \"${bundle}/*.so\")
            foreach(library IN LISTS libraries)
                execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"\${library}\" COMMAND_ERROR_IS_FATAL ANY)
            endforeach()
        endif()")
endforeach()

set(ZEM_LINUX_RESOURCES ${CMAKE_CURRENT_SOURCE_DIR}/resources/linux)
# The desktop entry and the AppStream metadata share one id, the maker's domain reversed.
install(FILES ${ZEM_LINUX_RESOURCES}/example.karnworks.zemsorn.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ZEM_LINUX_RESOURCES}/example.karnworks.zemsorn.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 32 48 64 128 256)
    install(FILES ${ZEM_LINUX_RESOURCES}/icons/${size}x${size}/zem-sorn.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${ZEM_LINUX_RESOURCES}/ZEM-SORN.1 ${ZEM_LINUX_RESOURCES}/zem-sorn-render.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${ZEM_LINUX_RESOURCES}/copyright ${ZEM_LINUX_RESOURCES}/changelog
              ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zem-sorn)
# The PipeWire chain for the microphone: an example the user copies to enable.
install(FILES ${ZEM_LINUX_RESOURCES}/zem-sorn-microphone.conf DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zem-sorn/examples)
if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/resources/OFL.txt)
    install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/resources/OFL.txt
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zem-sorn RENAME FONT-LICENSE-OFL.txt)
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
# Dependencies come from the libraries the binaries really link. JUCE opens the
# X11 libraries (for every window) and JACK (one of the app's two audio systems)
# with dlopen at run time, out of dpkg-shlibdeps' sight: they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6, libxcursor1, libxinerama1, libxrandr2, libxrender1")
# xdg-open shows the presets folder ("Open presets folder").
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libjack-jackd2-0 | libjack0, xdg-utils")
# Debug information stays in the build folder; the package carries stripped binaries.
set(CPACK_STRIP_FILES ON)
# Compressed pages and changelog, no second copy of the licence texts, no compiler notes.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianStaging.cmake)
set(CPACK_ZEM_STRIP ${CMAKE_STRIP})
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Optical-style vocal compressor for singers, podcasters and mix engineers.
ZEM-SORN ships as a stand-alone JACK/ALSA app, as LV2 and VST3 plug-ins,
and as the zem-sorn-render command-line renderer.")
include(CPack)
