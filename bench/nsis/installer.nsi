; The NSIS installer the setup is measured against: the same files, zlib, silent.
;   makensis -DTARGET=amd64-unicode -DFILES=/dir/of/files -DOUT=/path/installer.exe installer.nsi
; Without FILES it carries nothing: what remains is its stub and header.
Unicode true
Target ${TARGET}
SetCompressor zlib
SilentInstall silent
RequestExecutionLevel admin
Name "yingzu"
OutFile "${OUT}"
InstallDir "$PROGRAMFILES64\yingzu"

Section
  SetOutPath "$INSTDIR"
!ifdef FILES
  File /r "${FILES}/*"
!endif
SectionEnd
