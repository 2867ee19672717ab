; Windows installer of Corvane.
;   makensis -DVERSION=2.2 -DSTAGE=/abs/stage -DOUTFILE=/abs/Corvane-2.2-win64-setup.exe corvane.nsi
; STAGE holds what gets installed: corvane.exe, corvane-identify.exe, hashes.ini, LICENSE.txt,
; THIRD-PARTY-LICENSES.txt, README.txt. EXTRA_FILE (optional, an absolute
; path) ships one more file; the tests use it to make an older release.

!ifndef VERSION
  !error "VERSION is not defined (-DVERSION=2.2)"
!endif
!ifndef STAGE
  !error "STAGE is not defined (-DSTAGE=/abs/stage/dir)"
!endif
!ifndef OUTFILE
  !define OUTFILE "Corvane-${VERSION}-win64-setup.exe"
!endif

!define APP_NAME "Corvane"
!define PUBLISHER "Greyfen Software"
!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP_NAME}"
!define SHORTCUT "$SMPROGRAMS\${APP_NAME}.lnk"

; The version record wants four numbers: 2.2 becomes 2.2.0.0.
!searchparse /noerrors "${VERSION}.0.0.0" "" VER_1 "." VER_2 "." VER_3 "." VER_4 "."

; File installs EXTRA_FILE under its own name; the uninstaller needs that name.
!macro _CORVANE_BASENAME OUT PATH
  !searchparse /noerrors "${PATH}" "/" _CORVANE_BN_REST
  !ifdef _CORVANE_BN_REST
    !define /redef _CORVANE_BN_NEXT "${_CORVANE_BN_REST}"
    !undef _CORVANE_BN_REST
    !insertmacro _CORVANE_BASENAME ${OUT} "${_CORVANE_BN_NEXT}"
  !else
    !define /ifndef ${OUT} "${PATH}"
  !endif
!macroend
!ifdef EXTRA_FILE
  !insertmacro _CORVANE_BASENAME EXTRA_NAME "${EXTRA_FILE}"
!endif

; One list of installed files: the installer copies it, the uninstaller
; deletes exactly it (never the folder's other contents), and the size in
; Add/Remove Programs is summed over it.
!macro CORVANE_FILES DO
  !insertmacro ${DO} "corvane.exe" "${STAGE}/corvane.exe"
  !insertmacro ${DO} "corvane-identify.exe" "${STAGE}/corvane-identify.exe"
  !insertmacro ${DO} "hashes.ini" "${STAGE}/hashes.ini"
  !insertmacro ${DO} "LICENSE.txt" "${STAGE}/LICENSE.txt"
  !insertmacro ${DO} "THIRD-PARTY-LICENSES.txt" "${STAGE}/THIRD-PARTY-LICENSES.txt"
  !insertmacro ${DO} "README.txt" "${STAGE}/README.txt"
  !ifdef EXTRA_FILE
    !insertmacro ${DO} "${EXTRA_NAME}" "${EXTRA_FILE}"
  !endif
!macroend

Unicode true
; Debian's default stub is 32-bit; a 64-bit installer also sees the 64-bit
; Program Files and registry without WOW64 redirection.
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

Name "${APP_NAME}"
Caption "${APP_NAME} ${VERSION} Setup"
OutFile "${OUTFILE}"
BrandingText "${APP_NAME} ${VERSION}"
InstallDir "$PROGRAMFILES64\${APP_NAME}"
; An upgrade goes where the last install went. A 64-bit installer reads the
; 64-bit view here, where the section below writes.
InstallDirRegKey HKLM "${UNINST_KEY}" "InstallLocation"

VIProductVersion "${VER_1}.${VER_2}.${VER_3}.${VER_4}"
VIFileVersion "${VER_1}.${VER_2}.${VER_3}.${VER_4}"

!include "MUI2.nsh"
!include "LogicLib.nsh"

; makensis works in this script's folder, however it was called.
!define MUI_ICON "../../resources/mainicon.ico"
!define MUI_UNICON "../../resources/mainicon.ico"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
; Corvane reads hashes.ini from its working directory, so it is started from
; the install folder rather than from wherever the installer ran.
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Run ${APP_NAME}"
!define MUI_FINISHPAGE_RUN_FUNCTION RunCorvane
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

VIAddVersionKey "ProductName" "${APP_NAME}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${APP_NAME} Setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Copyright (c) 2026 ${PUBLISHER} and the ${APP_NAME} contributors"

!macro _CORVANE_INSTALL NAME SOURCE
  File "/oname=${NAME}" "${SOURCE}"
!macroend

!macro _CORVANE_DELETE NAME SOURCE
  Delete "$INSTDIR\${NAME}"
!macroend

; Adds the file's size in bytes to $R0; a file that is missing adds nothing.
!macro _CORVANE_ADD_SIZE NAME SOURCE
  ClearErrors
  FileOpen $R1 "$INSTDIR\${NAME}" r
  ${IfNot} ${Errors}
    FileSeek $R1 0 END $R2
    FileClose $R1
    IntOp $R0 $R0 + $R2
  ${EndIf}
!macroend

; For all users, as the HKLM entry is: the shortcut goes to the common Start
; menu. SetRegView 64 changes nothing for this 64-bit process; it keeps the
; view explicit should the stub ever be a 32-bit one.
Function .onInit
  SetShellVarContext all
  SetRegView 64
FunctionEnd

Function RunCorvane
  SetOutPath "$INSTDIR"
  Exec '"$INSTDIR\corvane.exe"'
FunctionEnd

Section "Corvane" SecMain
  SectionIn RO

  ; Remove the previous release with its own uninstaller, so files it had
  ; and this one hasn't don't linger. It runs in place (_?=) and waits; in
  ; place it can't delete itself, so that is done here.
  ReadRegStr $0 HKLM "${UNINST_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$0\uninstall.exe"
    DetailPrint "Removing the installed release from $0"
    ClearErrors
    ExecWait '"$0\uninstall.exe" /S _?=$0' $1
    ${If} ${Errors}
    ${OrIf} $1 != 0
      DetailPrint "The previous uninstaller failed ($1); installing over it"
    ${EndIf}
    Delete "$0\uninstall.exe"
    RMDir "$0"
  ${EndIf}

  SetOutPath "$INSTDIR"
  !insertmacro CORVANE_FILES _CORVANE_INSTALL
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The shortcut's working folder is $OUTDIR: Corvane finds hashes.ini there.
  SetOutPath "$INSTDIR"
  CreateShortCut "${SHORTCUT}" "$INSTDIR\corvane.exe" "" "$INSTDIR\corvane.exe" 0 \
    SW_SHOWNORMAL "" "Tell whether a Doom-family game data file is a known release"

  WriteRegStr HKLM "${UNINST_KEY}" "DisplayName" "${APP_NAME}"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINST_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayIcon" '"$INSTDIR\corvane.exe",0'
  WriteRegStr HKLM "${UNINST_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegStr HKLM "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINST_KEY}" "URLInfoAbout" "https://corvane.example/"
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoRepair" 1

  ; Only what was installed counts, not files the user keeps in the folder.
  StrCpy $R0 0
  !insertmacro CORVANE_FILES _CORVANE_ADD_SIZE
  !insertmacro _CORVANE_ADD_SIZE "uninstall.exe" ""
  IntOp $R0 $R0 + 1023
  IntOp $R0 $R0 / 1024
  WriteRegDWORD HKLM "${UNINST_KEY}" "EstimatedSize" $R0
SectionEnd

Function un.onInit
  SetShellVarContext all
  SetRegView 64
FunctionEnd

Section "Uninstall"
  !insertmacro CORVANE_FILES _CORVANE_DELETE
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: the user's own files stay, and so does the folder.
  RMDir "$INSTDIR"
  Delete "${SHORTCUT}"
  DeleteRegKey HKLM "${UNINST_KEY}"
SectionEnd
