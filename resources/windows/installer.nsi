; ZEM-SORN setup for 64-bit Windows, made by scripts/windows/make-installer.sh:
;   makensis -DVERSION=1.0.0 -DSTAGE=<folder> -DOUTFILE=<setup.exe> installer.nsi
; STAGE holds ZEM-SORN.exe, ZEM-SORN.vst3/, ZEM-SORN.ico and licences/*.txt.
;
; Silent use: setup.exe /S [/NOAPP] [/NOVST3] [/DESKTOP] [/D=<folder>]
; Exit codes: 0 done, 1 cancelled, 2 failed, 3 a newer version is installed,
; 4 nothing chosen to install.

Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!define PRODUCT "ZEM-SORN"
!define COMPANY "KARNWORKS"
!define WEBSITE "https://karnworks.example/zem-sorn/"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define PRODUCT_KEY "Software\${COMPANY}\${PRODUCT}"
!define VST3_BUNDLE "$COMMONFILES64\VST3\${PRODUCT}.vst3"

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WordFunc.nsh
!include Sections.nsh
!include x64.nsh

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${COMPANY}\${PRODUCT}"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${COMPANY}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (C) 2026 ${COMPANY}. GNU GPL version 3."

!define MUI_ICON "${STAGE}/${PRODUCT}.ico"
!define MUI_UNICON "${STAGE}/${PRODUCT}.ico"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_SMALLDESC
!define MUI_LICENSEPAGE_TEXT_TOP "${PRODUCT} is free software under the GNU General Public License, version 3."

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}/licences/LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

!macro WriteChoice SECTION NAME
    ${If} ${SectionIsSelected} ${SECTION}
        WriteRegDWORD HKLM "${PRODUCT_KEY}" "${NAME}" 1
    ${Else}
        WriteRegDWORD HKLM "${PRODUCT_KEY}" "${NAME}" 0
    ${EndIf}
!macroend

; ReadChoice SECTION NAME: selects or clears SECTION as the last install had it.
!macro ReadChoice SECTION NAME
    ClearErrors
    ReadRegDWORD $0 HKLM "${PRODUCT_KEY}" "${NAME}"
    ${IfNot} ${Errors}
        ${If} $0 = 1
            !insertmacro SelectSection ${SECTION}
        ${Else}
            !insertmacro UnselectSection ${SECTION}
        ${EndIf}
    ${EndIf}
!macroend

; Hidden sections run in the order written: this one first. The uninstaller
; and its entry come before the files, so a setup that fails half-way can be
; uninstalled or run again.
Section "-Common"
    SetOutPath "$INSTDIR"
    ClearErrors
    WriteUninstaller "$INSTDIR\Uninstall.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Uninstall.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "${WEBSITE}"
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    File "${STAGE}/licences/LICENSE.txt"
    File "${STAGE}/licences/OFL.txt"
    File "${STAGE}/licences/THIRD-PARTY.txt"
    ${If} ${Errors}
        Call FailInstall
    ${EndIf}
SectionEnd

Section "${PRODUCT} app" SEC_APP
    SetOutPath "$INSTDIR"
    ClearErrors
    File "${STAGE}/${PRODUCT}.exe"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${PRODUCT}.exe" "" "$INSTDIR\${PRODUCT}.exe" 0
    ${If} ${Errors}
        Call FailInstall
    ${EndIf}
SectionEnd

Section "VST3 plug-in" SEC_VST3
    ; A fresh bundle, so nothing of an older build stays inside it.
    RMDir /r "${VST3_BUNDLE}"
    ClearErrors
    SetOutPath "${VST3_BUNDLE}"
    File /r "${STAGE}/${PRODUCT}.vst3/*"
    ${If} ${Errors}
        Call FailInstall
    ${EndIf}
SectionEnd

Section /o "Desktop shortcut" SEC_DESKTOP
    ${If} ${SectionIsSelected} ${SEC_APP}
        ClearErrors
        SetOutPath "$INSTDIR" ; the shortcut's working folder
        CreateShortcut "$DESKTOP\${PRODUCT}.lnk" "$INSTDIR\${PRODUCT}.exe" "" "$INSTDIR\${PRODUCT}.exe" 0
        ${If} ${Errors}
            Call FailInstall
        ${EndIf}
    ${EndIf}
SectionEnd

; Last: what an earlier install had and this one leaves out goes; the choices
; and the size are recorded.
Section "-Register"
    ${IfNot} ${SectionIsSelected} ${SEC_APP}
        Delete "$INSTDIR\${PRODUCT}.exe"
        Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    ${EndIf}
    ${IfNot} ${SectionIsSelected} ${SEC_VST3}
        RMDir /r "${VST3_BUNDLE}"
    ${EndIf}
    ${IfNot} ${SectionIsSelected} ${SEC_DESKTOP}
    ${OrIfNot} ${SectionIsSelected} ${SEC_APP}
        Delete "$DESKTOP\${PRODUCT}.lnk"
    ${EndIf}

    ClearErrors
    WriteRegStr HKLM "${PRODUCT_KEY}" "InstallDir" "$INSTDIR"
    WriteRegStr HKLM "${PRODUCT_KEY}" "Version" "${VERSION}"
    !insertmacro WriteChoice ${SEC_APP} "App"
    !insertmacro WriteChoice ${SEC_VST3} "VST3"
    !insertmacro WriteChoice ${SEC_DESKTOP} "DesktopShortcut"

    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    ${If} ${SectionIsSelected} ${SEC_VST3}
        ${GetSize} "${VST3_BUNDLE}" "/S=0K" $3 $1 $2
        IntOp $0 $0 + $3
    ${EndIf}
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
    ${If} ${Errors}
        Call FailInstall
    ${EndIf}
SectionEnd

LangString DESC_APP ${LANG_ENGLISH} "The stand-alone app, with a Start-menu entry."
LangString DESC_VST3 ${LANG_ENGLISH} "The VST3 plug-in, in Common Files\VST3 where hosts look."
LangString DESC_DESKTOP ${LANG_ENGLISH} "A shortcut to the app on the desktop."
!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SEC_APP} $(DESC_APP)
    !insertmacro MUI_DESCRIPTION_TEXT ${SEC_VST3} $(DESC_VST3)
    !insertmacro MUI_DESCRIPTION_TEXT ${SEC_DESKTOP} $(DESC_DESKTOP)
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function FailInstall
    DetailPrint "Installing ${PRODUCT} failed: a file or registry entry could not be written."
    MessageBox MB_ICONSTOP "Installing ${PRODUCT} failed: a file or registry entry could not be written.$\r$\nClose ${PRODUCT} and any host that uses the plug-in, then run the setup again." /SD IDOK
    SetErrorLevel 2
    Abort
FunctionEnd

Function .onInit
    SetShellVarContext all
    SetRegView 64

    ReadRegStr $R0 HKLM "${UNINSTALL_KEY}" "DisplayVersion"
    ${If} $R0 != ""
        ${VersionCompare} "${VERSION}" "$R0" $R1
        ${If} $R1 = 2
            MessageBox MB_ICONSTOP "${PRODUCT} $R0 is installed, which is newer than this setup's version ${VERSION}.$\r$\n$\r$\nTo go back to ${VERSION}, uninstall ${PRODUCT} $R0 first in Settings > Apps (your presets and settings are kept), then run this setup again." /SD IDOK
            SetErrorLevel 3
            Quit
        ${EndIf}
        ; An upgrade or a repair goes where the installed version is, with its choices.
        ReadRegStr $R2 HKLM "${UNINSTALL_KEY}" "InstallLocation"
        ${If} $R2 != ""
            StrCpy $INSTDIR $R2
        ${EndIf}
        !insertmacro ReadChoice ${SEC_APP} "App"
        !insertmacro ReadChoice ${SEC_VST3} "VST3"
        !insertmacro ReadChoice ${SEC_DESKTOP} "DesktopShortcut"
    ${EndIf}

    ${GetParameters} $R3
    ClearErrors
    ${GetOptions} $R3 "/NOAPP" $0
    ${IfNot} ${Errors}
        !insertmacro UnselectSection ${SEC_APP}
    ${EndIf}
    ClearErrors
    ${GetOptions} $R3 "/NOVST3" $0
    ${IfNot} ${Errors}
        !insertmacro UnselectSection ${SEC_VST3}
    ${EndIf}
    ClearErrors
    ${GetOptions} $R3 "/DESKTOP" $0
    ${IfNot} ${Errors}
        !insertmacro SelectSection ${SEC_DESKTOP}
    ${EndIf}

    ${IfNot} ${SectionIsSelected} ${SEC_APP}
    ${AndIfNot} ${SectionIsSelected} ${SEC_VST3}
        ${If} ${Silent}
            SetErrorLevel 4
            Quit
        ${EndIf}
        ; The dialogue starts from both, whatever an option said.
        !insertmacro SelectSection ${SEC_APP}
        !insertmacro SelectSection ${SEC_VST3}
    ${EndIf}
FunctionEnd

; The app, the plug-in or both; the desktop shortcut only with the app.
Function .onSelChange
    ${IfNot} ${SectionIsSelected} ${SEC_APP}
        !insertmacro UnselectSection ${SEC_DESKTOP}
    ${EndIf}
    GetDlgItem $0 $HWNDPARENT 1
    ${If} ${SectionIsSelected} ${SEC_APP}
    ${OrIf} ${SectionIsSelected} ${SEC_VST3}
        EnableWindow $0 1
    ${Else}
        EnableWindow $0 0
    ${EndIf}
FunctionEnd

Function un.onInit
    SetShellVarContext all
    SetRegView 64
FunctionEnd

; Removes only what the setup put there: the user's presets, theme and window
; files (Documents\KARNWORKS) and the app's settings (%APPDATA%\ZEM-SORN.settings) stay.
Section "Uninstall"
    ClearErrors
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    Delete "$DESKTOP\${PRODUCT}.lnk"
    Delete "$INSTDIR\${PRODUCT}.exe"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\OFL.txt"
    Delete "$INSTDIR\THIRD-PARTY.txt"
    RMDir /r "${VST3_BUNDLE}"
    ${If} ${Errors}
        SetErrorLevel 2
        DetailPrint "Some files could not be removed: close ${PRODUCT} and any host that uses the plug-in, then uninstall again."
        MessageBox MB_ICONEXCLAMATION "Some files could not be removed: close ${PRODUCT} and any host that uses the plug-in, then uninstall again." /SD IDOK
        Abort
    ${EndIf}
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    RMDir "$PROGRAMFILES64\${COMPANY}"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    DeleteRegKey HKLM "${PRODUCT_KEY}"
    DeleteRegKey /ifempty HKLM "Software\${COMPANY}"
SectionEnd
