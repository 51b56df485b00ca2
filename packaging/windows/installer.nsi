; The Windows installer: a per-user install (no administrator rights) of the
; player's release into %LOCALAPPDATA%\Programs\Kestrove, with a Start-menu
; entry, .krec recordings opening in the game, and an uninstaller in the
; system's list of programs. The player's own files (settings, statistics,
; high scores, recordings) stay in %APPDATA%\kestrove when it is removed.
;
;   makensis -DVERSION=1.2.3 -DSTAGE=folder -DOUTFILE=setup.exe installer.nsi
;
; STAGE is the unpacked player's folder of the release zip.
; 64-bit, like the game: it runs where the game does (and under a 64-bit-only wine).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include "MUI2.nsh"

!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrove"

Name "Kestrove ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Kestrove"
InstallDirRegKey HKCU "${UNINST_KEY}" "InstallLocation"
BrandingText "Kestrove ${VERSION}"
VIProductVersion "${VERSION4}"
VIAddVersionKey "ProductName" "Kestrove"
VIAddVersionKey "FileDescription" "Kestrove ${VERSION} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "Kestrove"
VIAddVersionKey "LegalCopyright" "MIT License, the Kestrove developers"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\kestrove.exe"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README.txt"
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "Kestrove"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${STAGE}\kestrove.exe"
  File "${STAGE}\kestrove.zip"
  File "${STAGE}\README.txt"
  File "${STAGE}\LICENSE.txt"
  SetOutPath "$INSTDIR\licences"
  File "${STAGE}\licences\*.txt"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Kestrove.lnk" "$INSTDIR\kestrove.exe" "" "$INSTDIR\kestrove.exe" 0 \
    SW_SHOWNORMAL "" "An arcade game of gems and tunnels"

  ; A recording opens in the game, which plays it back.
  WriteRegStr HKCU "Software\Classes\.krec" "" "Kestrove.Recording"
  WriteRegStr HKCU "Software\Classes\Kestrove.Recording" "" "Kestrove recording"
  WriteRegStr HKCU "Software\Classes\Kestrove.Recording\DefaultIcon" "" "$INSTDIR\kestrove.exe,0"
  WriteRegStr HKCU "Software\Classes\Kestrove.Recording\shell\open\command" "" '"$INSTDIR\kestrove.exe" "%1"'

  WriteRegStr HKCU "${UNINST_KEY}" "DisplayName" "Kestrove"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINST_KEY}" "Publisher" "The Kestrove developers"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\kestrove.exe,0"
  WriteRegStr HKCU "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINST_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoRepair" 1
  WriteRegDWORD HKCU "${UNINST_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

; Only what the installer put there goes: the player's files in %APPDATA%\kestrove stay.
Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\Kestrove.lnk"
  Delete "$INSTDIR\kestrove.exe"
  Delete "$INSTDIR\kestrove.zip"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\licences\*.txt"
  RMDir "$INSTDIR\licences"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ReadRegStr $0 HKCU "Software\Classes\.krec" ""
  StrCmp $0 "Kestrove.Recording" 0 +2
    DeleteRegKey HKCU "Software\Classes\.krec"
  DeleteRegKey HKCU "Software\Classes\Kestrove.Recording"
  DeleteRegKey HKCU "${UNINST_KEY}"
SectionEnd
