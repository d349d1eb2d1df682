# File properties of the Windows binaries: a version resource and the app's
# icon, in the stand-alone app and in the VST3 DLL.
#
# JUCE 7.0.5 writes a resources.rc for the stand-alone app only, with the
# product name as its description and no copyright; its icons need ICON_BIG,
# which also makes the VST3 target run Windows' `attrib` after linking, a
# program a Linux build machine does not have. Its JUCE_USER_DEFINED_RC_FILE
# hook needs a quoted file name, which windres's preprocessor call loses. So
# the icon is made here with juceaide (as JUCE would), and our resource file
# takes the place of JUCE's in the app's sources.

set(ZEM_WINDOWS_RESOURCES_DIR ${CMAKE_BINARY_DIR}/windows)
set(ZEM_WINDOWS_ICON ${ZEM_WINDOWS_RESOURCES_DIR}/ZEM-SORN.ico)
set(ZEM_ICON_SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/resources/linux/icons/256x256/zem-sorn.png
    ${CMAKE_CURRENT_SOURCE_DIR}/resources/linux/icons/32x32/zem-sorn.png)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZEM_ICON_SOURCES})

file(MAKE_DIRECTORY ${ZEM_WINDOWS_RESOURCES_DIR})
get_target_property(ZEM_JUCEAIDE juce::juceaide IMPORTED_LOCATION)
execute_process(COMMAND ${ZEM_JUCEAIDE} winicon ${ZEM_WINDOWS_ICON} ${ZEM_ICON_SOURCES}
    RESULT_VARIABLE ZEM_ICON_RESULT OUTPUT_QUIET ERROR_QUIET)
if(ZEM_ICON_RESULT OR NOT EXISTS ${ZEM_WINDOWS_ICON})
    message(FATAL_ERROR "juceaide could not make ${ZEM_WINDOWS_ICON}")
endif()

get_target_property(ZEM_RC_PRODUCT ZemSorn JUCE_PRODUCT_NAME)
get_target_property(ZEM_RC_COMPANY ZemSorn JUCE_COMPANY_NAME)
get_target_property(ZEM_RC_SUMMARY ZemSorn JUCE_DESCRIPTION)
string(TOLOWER "${ZEM_RC_SUMMARY}" ZEM_RC_SUMMARY)
string(REPLACE "." "," ZEM_RC_VERSION_COMMAS "${PROJECT_VERSION}.0")
set(ZEM_RC_YEAR 2026)

# zem_windows_resources(<target> <file name> <description> <VFT_APP|VFT_DLL>)
function(zem_windows_resources target filename description filetype)
    set(ZEM_RC_FILENAME ${filename})
    set(ZEM_RC_DESCRIPTION ${description})
    set(ZEM_RC_FILETYPE ${filetype})
    set(rc ${ZEM_WINDOWS_RESOURCES_DIR}/${target}.rc)
    configure_file(${CMAKE_CURRENT_SOURCE_DIR}/cmake/windows/version.rc.in ${rc} @ONLY)
    set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS ${ZEM_WINDOWS_ICON})
    set(${target}_RC ${rc} PARENT_SCOPE)
endfunction()

if(TARGET ZemSorn_Standalone)
    zem_windows_resources(ZemSorn_Standalone "${ZEM_RC_PRODUCT}.exe"
        "${ZEM_RC_PRODUCT} ${ZEM_RC_SUMMARY}" VFT_APP)
    get_target_property(ZEM_JUCE_GENERATED ZemSorn JUCE_GENERATED_SOURCES_DIRECTORY)
    get_target_property(ZEM_APP_SOURCES ZemSorn_Standalone SOURCES)
    list(REMOVE_ITEM ZEM_APP_SOURCES ${ZEM_JUCE_GENERATED}/resources.rc)
    set_target_properties(ZemSorn_Standalone PROPERTIES SOURCES "${ZEM_APP_SOURCES}")
    target_sources(ZemSorn_Standalone PRIVATE ${ZemSorn_Standalone_RC})
endif()

if(TARGET ZemSorn_VST3)
    # The plug-in gets no resource file from JUCE at all.
    zem_windows_resources(ZemSorn_VST3 "${ZEM_RC_PRODUCT}.vst3"
        "${ZEM_RC_PRODUCT} ${ZEM_RC_SUMMARY} (VST3 plug-in)" VFT_DLL)
    target_sources(ZemSorn_VST3 PRIVATE ${ZemSorn_VST3_RC})
endif()
