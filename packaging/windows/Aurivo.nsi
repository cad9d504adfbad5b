; The Windows installer and uninstaller.
;
; Every name comes from the program configuration file through the header
; that installer-config.py writes (CONFIG, given on the command line with
; OUTFILE), the license page's text included:
; makensis -DCONFIG=installer-config.nsh -DOUTFILE=setup.exe Aurivo.nsi
;
; Switches of the installer: /S (silent), /D=FOLDER (install folder, last),
; /AUTOSTART=1 or /AUTOSTART=0 (start the program at sign-in, or not; without
; it a silent upgrade keeps the current choice). The uninstaller takes /S.
; Exit status 0 on success, 2 when a running copy does not close, a switch
; is wrong, or a newer version is installed and the user (or a silent run)
; does not replace it.

Unicode true
Target amd64-unicode
RequestExecutionLevel admin
ManifestDPIAware true
SetCompressor /SOLID lzma

!ifndef CONFIG
  !error "give -DCONFIG=<installer-config.nsh> -DOUTFILE=<setup.exe>"
!endif
!ifndef OUTFILE
  !error "give -DCONFIG=<installer-config.nsh> -DOUTFILE=<setup.exe>"
!endif
!include "${CONFIG}"

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include nsDialogs.nsh
!include WinMessages.nsh
!include WordFunc.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${INSTALL_FOLDER}"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
; The message every running copy closes on, and how long a copy may take
; to save its profile and end.
!define EXIT_MESSAGE "WM_KestraAPP_EXIT"
!define CLOSE_TIME_LIMIT_MS 10000
!define SYNCHRONIZE 0x00100000
!define ERROR_ACCESS_DENIED 5

Name "${APP_TITLE}"
Caption "${APP_TITLE} ${VERSION} Setup"
UninstallCaption "${UNINSTALL_TITLE}"
BrandingText "${PUBLISHER}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${INSTALL_FOLDER}"
; An upgrade goes where the first install went.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION_4}"
VIAddVersionKey "ProductName" "${APP_TITLE}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${APP_TITLE} Setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "${PUBLISHER}"

; "1" when the program starts at sign-in.
Var Autostart
Var AutostartCheckbox
; The user's own folder of the program's settings and last profile.
Var UserFolder
; The version of the copy installed before, empty when there is none, and
; what the welcome page says about it.
Var InstalledVersion
Var WelcomeText

!define MUI_ICON "${DATA_DIR}/${INSTALL_ICON}"
!define MUI_UNICON "${DATA_DIR}/${UNINSTALL_ICON}"
!define MUI_ABORTWARNING

!define MUI_WELCOMEPAGE_TEXT "$WelcomeText"
!insertmacro MUI_PAGE_WELCOME
; The license grants rights and asks nothing of the user: the page informs,
; and Next goes on.
!define MUI_LICENSEPAGE_TEXT_BOTTOM "${APP_TITLE} is free software: you may use, share and change it under \
    these terms. Click Next to continue."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${LICENSE_FILE}"
!insertmacro MUI_PAGE_DIRECTORY
Page custom OptionsPage OptionsPageLeave
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Start ${APP_TITLE}"
!define MUI_FINISHPAGE_RUN_FUNCTION StartProgramAsUser
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "${APP_TITLE} will be closed if it runs and removed from your computer. Your settings and last profile in $UserFolder are yours: they stay."
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; ---------------------------------------------------------------- a running copy
; The installer and the uninstaller close a running copy before they touch
; its files, the way the program expects to be closed: the registered exit
; message, broadcast to all top-level windows. A copy holds its
; single-instance mutex, named after the application title, until it
; ends, so the copy has ended when the mutex is gone.
!macro RUNNING_COPY_FUNCTIONS UN
; $0 = 1 while a copy runs, else 0.
Function ${UN}IsProgramRunning
  System::Call 'kernel32::OpenMutexW(i ${SYNCHRONIZE}, i 0, w "${APP_TITLE}") p.r1 ?e'
  Pop $2
  ${If} $1 P<> 0
    System::Call 'kernel32::CloseHandle(p r1)'
    StrCpy $0 1
  ${ElseIf} $2 = ${ERROR_ACCESS_DENIED}
    StrCpy $0 1
  ${Else}
    StrCpy $0 0
  ${EndIf}
FunctionEnd

; Closes a running copy; aborts (exit status 2) when one stays after the
; time limit and the user does not retry. A silent run does not retry.
Function ${UN}CloseRunningProgram
  Call ${UN}IsProgramRunning
  ${If} $0 = 0
    Return
  ${EndIf}
  DetailPrint "Closing the running ${APP_TITLE}..."
  ${Do}
    System::Call 'user32::RegisterWindowMessageW(w "${EXIT_MESSAGE}") i.r3'
    System::Call 'user32::PostMessageW(p ${HWND_BROADCAST}, i r3, p 0, p 0)'
    StrCpy $4 0
    ${Do}
      Sleep 100
      IntOp $4 $4 + 100
      Call ${UN}IsProgramRunning
      ${If} $0 = 0
      ${OrIf} $4 >= ${CLOSE_TIME_LIMIT_MS}
        ${ExitDo}
      ${EndIf}
    ${Loop}
    ${If} $0 = 0
      DetailPrint "${APP_TITLE} has closed."
      Return
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${APP_TITLE} is still running: it did not close within \
        10 seconds.$\r$\n$\r$\nClose it with Close in its tray icon's menu, then choose Retry. \
        Cancel stops here and changes nothing." /SD IDCANCEL IDRETRY retry
    DetailPrint "${APP_TITLE} is still running; nothing was changed."
    SetErrorLevel 2
    Abort "${APP_TITLE} is still running; nothing was changed."
    retry:
  ${Loop}
FunctionEnd
!macroend
!insertmacro RUNNING_COPY_FUNCTIONS ""
!insertmacro RUNNING_COPY_FUNCTIONS "un."

; ---------------------------------------------------------------- start at sign-in
; The Run entry names the program with its full path; only an entry that
; names this install's program is removed.
!macro REMOVE_AUTOSTART
  ReadRegStr $0 HKCU "${RUN_KEY}" "${APP_TITLE}"
  ${If} $0 == '"$INSTDIR\${APP_FILE}"'
    DeleteRegValue HKCU "${RUN_KEY}" "${APP_TITLE}"
  ${EndIf}
!macroend

; ---------------------------------------------------------------- an installed copy
; Reads the installed version and writes the welcome page's text: a fresh
; install, an upgrade, the same version again, or (after the user agreed)
; an older version over a newer one. A downgrade asks first; a silent run
; does not downgrade (exit status 2).
Function CheckInstalledVersion
  ReadRegStr $InstalledVersion HKLM "${UNINSTALL_KEY}" "DisplayVersion"
  StrCpy $WelcomeText "Setup will install ${APP_TITLE} ${VERSION}, the audio control panel, on your computer."
  ${If} $InstalledVersion == ""
    Goto done
  ${EndIf}
  ${VersionCompare} "$InstalledVersion" "${VERSION}" $0
  ${If} $0 = 0
    StrCpy $WelcomeText "${APP_TITLE} ${VERSION} is installed already. Setup will install it again; your \
        settings and last profile stay as they are."
  ${ElseIf} $0 = 2
    StrCpy $WelcomeText "${APP_TITLE} $InstalledVersion is installed. Setup will upgrade it to ${VERSION}; your \
        settings and last profile stay as they are."
  ${Else}
    MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "A newer ${APP_TITLE}, version $InstalledVersion, is \
        installed.$\r$\n$\r$\nReplace it with the older version ${VERSION}?" /SD IDNO IDYES downgrade
    SetErrorLevel 2
    Quit
    downgrade:
    StrCpy $WelcomeText "${APP_TITLE} $InstalledVersion is installed. Setup will replace it with the older \
        version ${VERSION}; your settings and last profile stay as they are."
  ${EndIf}
  done:
  StrCpy $WelcomeText "$WelcomeText$\r$\n$\r$\nClick Next to continue."
FunctionEnd

; The finish page's "Start": the installer runs with the administrator's
; rights, so the program is started by the user's own shell, Explorer,
; and runs as the user who signed in, with that user's settings.
Function StartProgramAsUser
  Exec '"$WINDIR\explorer.exe" "$INSTDIR\${APP_FILE}"'
FunctionEnd

Function .onInit
  SetShellVarContext current
  StrCpy $UserFolder "$APPDATA\${INSTALL_FOLDER}"
  SetShellVarContext all
  Call CheckInstalledVersion
  ; The option page starts with the current choice.
  ReadRegStr $0 HKCU "${RUN_KEY}" "${APP_TITLE}"
  ${If} $0 == '"$INSTDIR\${APP_FILE}"'
    StrCpy $Autostart 1
  ${Else}
    StrCpy $Autostart 0
  ${EndIf}
  ${GetParameters} $1
  ClearErrors
  ${GetOptions} $1 "/AUTOSTART=" $2
  ${IfNot} ${Errors}
    ${If} $2 == "1"
    ${OrIf} $2 == "0"
      StrCpy $Autostart $2
    ${Else}
      MessageBox MB_ICONSTOP "Unknown /AUTOSTART value '$2': give /AUTOSTART=1 or /AUTOSTART=0." /SD IDOK
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${EndIf}
FunctionEnd

Function OptionsPage
  !insertmacro MUI_HEADER_TEXT "Options" "Choose when ${APP_TITLE} starts."
  nsDialogs::Create 1018
  Pop $0
  ${If} $0 == error
    Abort
  ${EndIf}
  ${NSD_CreateCheckbox} 0 0 100% 12u "Start ${APP_TITLE} in the tray when I sign in to Windows"
  Pop $AutostartCheckbox
  ${If} $Autostart = 1
    ${NSD_Check} $AutostartCheckbox
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function OptionsPageLeave
  ${NSD_GetState} $AutostartCheckbox $0
  ${If} $0 = ${BST_CHECKED}
    StrCpy $Autostart 1
  ${Else}
    StrCpy $Autostart 0
  ${EndIf}
FunctionEnd

; ---------------------------------------------------------------- install
Section
  Call CloseRunningProgram
  ${If} $InstalledVersion != ""
    DetailPrint "Replacing ${APP_TITLE} $InstalledVersion with ${VERSION} in $INSTDIR; your settings in \
        $UserFolder stay as they are."
  ${ElseIf} ${FileExists} "$INSTDIR\${APP_FILE}"
    DetailPrint "Upgrading ${APP_TITLE} in $INSTDIR; your settings in $UserFolder stay as they are."
  ${EndIf}

  SetOverwrite on
  SetOutPath "$INSTDIR"
  File "/oname=${APP_FILE}" "${PROGRAM_SOURCE}"
  File "/oname=${CLIENT_FILE}" "${CLIENT_SOURCE}"
  !insertmacro INSTALL_PROGRAM_FOLDER_FILES
  WriteUninstaller "$INSTDIR\${UNINSTALL_FILE}"

  ; Shortcuts start in the program folder.
  SetOutPath "$INSTDIR"
  CreateDirectory "$SMPROGRAMS\${SHORTCUT_FOLDER}"
  CreateShortcut "$SMPROGRAMS\${SHORTCUT_FOLDER}\${APP_SHORTCUT}.lnk" "$INSTDIR\${APP_FILE}" "" \
      "$INSTDIR\${INSTALL_ICON}" 0
  CreateShortcut "$SMPROGRAMS\${SHORTCUT_FOLDER}\${UNINSTALL_SHORTCUT}.lnk" "$INSTDIR\${UNINSTALL_FILE}" "" \
      "$INSTDIR\${UNINSTALL_ICON}" 0

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${UNINSTALL_DISPLAY_NAME}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  ; The icon the program carries.
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${APP_FILE},0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALL_FILE}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALL_FILE}" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0

  ${If} $Autostart = 1
    WriteRegStr HKCU "${RUN_KEY}" "${APP_TITLE}" '"$INSTDIR\${APP_FILE}"'
  ${Else}
    !insertmacro REMOVE_AUTOSTART
  ${EndIf}
SectionEnd

; ---------------------------------------------------------------- uninstall
Function un.onInit
  SetShellVarContext current
  StrCpy $UserFolder "$APPDATA\${INSTALL_FOLDER}"
  SetShellVarContext all
FunctionEnd

; Removes what the installer put there, by name: a file or folder the user
; added stays, and so does the folder holding it.
Section "Uninstall"
  Call un.CloseRunningProgram

  Delete "$INSTDIR\${APP_FILE}"
  Delete "$INSTDIR\${CLIENT_FILE}"
  !insertmacro REMOVE_PROGRAM_FOLDER_FILES
  Delete "$INSTDIR\${UNINSTALL_FILE}"
  RMDir "$INSTDIR"

  Delete "$SMPROGRAMS\${SHORTCUT_FOLDER}\${APP_SHORTCUT}.lnk"
  Delete "$SMPROGRAMS\${SHORTCUT_FOLDER}\${UNINSTALL_SHORTCUT}.lnk"
  RMDir "$SMPROGRAMS\${SHORTCUT_FOLDER}"

  !insertmacro REMOVE_AUTOSTART
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DetailPrint "Your settings and last profile in $UserFolder are kept."
SectionEnd
