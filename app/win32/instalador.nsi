; The installer of Fentravo for Windows, made with NSIS (Debian's makensis) by the target
; distribuicao of app/win32/CMakeLists.txt:
;
;   makensis -DVERSAO=1.0.0 -DPASTA=<folder with fentravo.exe and fentravo-cli.exe>
;            -DICONE=<fentravo.ico> -DSAIDA=<Fentravo-1.0.0-setup.exe> instalador.nsi
;
; It installs both programs under Program Files, a Start-menu shortcut to the window and an
; uninstaller listed in the system's programs. /S installs silently, /D=<folder> elsewhere.

Unicode true
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "FileFunc.nsh"

!define CHAVE_DESINSTALAR "Software\Microsoft\Windows\CurrentVersion\Uninstall\Fentravo"

Name "Fentravo ${VERSAO}"
OutFile "${SAIDA}"
InstallDir "$PROGRAMFILES64\Fentravo"
InstallDirRegKey HKLM "Software\Fentravo" "Pasta"
RequestExecutionLevel admin
BrandingText "Fentravo ${VERSAO}"

!define MUI_ICON "${ICONE}"
!define MUI_UNICON "${ICONE}"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "PortugueseBR"

VIProductVersion "${VERSAO}.0"
VIAddVersionKey /LANG=${LANG_PORTUGUESEBR} "ProductName" "Fentravo"
VIAddVersionKey /LANG=${LANG_PORTUGUESEBR} "FileDescription" "Instalação do Fentravo"
VIAddVersionKey /LANG=${LANG_PORTUGUESEBR} "FileVersion" "${VERSAO}"
VIAddVersionKey /LANG=${LANG_PORTUGUESEBR} "ProductVersion" "${VERSAO}"
VIAddVersionKey /LANG=${LANG_PORTUGUESEBR} "LegalCopyright" "Fentravo"

Section "Fentravo"
  ; For every user of the machine: the shortcut goes to the common Start menu.
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "${PASTA}/fentravo.exe"
  File "${PASTA}/fentravo-cli.exe"
  WriteUninstaller "$INSTDIR\desinstalar.exe"
  CreateShortcut "$SMPROGRAMS\Fentravo.lnk" "$INSTDIR\fentravo.exe" "" "$INSTDIR\fentravo.exe" 0 \
    SW_SHOWNORMAL "" "Une os arquivos do Dovrela e do Morlanis"

  WriteRegStr HKLM "Software\Fentravo" "Pasta" "$INSTDIR"
  WriteRegStr HKLM "${CHAVE_DESINSTALAR}" "DisplayName" "Fentravo"
  WriteRegStr HKLM "${CHAVE_DESINSTALAR}" "DisplayVersion" "${VERSAO}"
  WriteRegStr HKLM "${CHAVE_DESINSTALAR}" "DisplayIcon" "$INSTDIR\fentravo.exe"
  WriteRegStr HKLM "${CHAVE_DESINSTALAR}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${CHAVE_DESINSTALAR}" "UninstallString" '"$INSTDIR\desinstalar.exe"'
  WriteRegStr HKLM "${CHAVE_DESINSTALAR}" "QuietUninstallString" '"$INSTDIR\desinstalar.exe" /S'
  WriteRegDWORD HKLM "${CHAVE_DESINSTALAR}" "NoModify" 1
  WriteRegDWORD HKLM "${CHAVE_DESINSTALAR}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${CHAVE_DESINSTALAR}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\Fentravo.lnk"
  Delete "$INSTDIR\fentravo.exe"
  Delete "$INSTDIR\fentravo-cli.exe"
  Delete "$INSTDIR\desinstalar.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${CHAVE_DESINSTALAR}"
  DeleteRegKey HKLM "Software\Fentravo"
SectionEnd
