#!/usr/bin/env bash
# Gives a Wine prefix the faces a Chinese Windows has, so that the installer's texts stand
# where a person on such a system sees them:
#   wine_faces.sh PREFIX
# Wine has no 宋体 or 楷体 and would draw with a wider sans face. AR PL SungtiL GB and AR PL
# KaitiM GB (fonts-arphic-gbsn00lp, -gkai00mp) have the metrics of SimSun and KaiTi: square
# Hanzi, half-width Latin, a line height of one em. They hold GB2312 only, and once
# installed they are also what Wine falls back to for the faces it lacks, among them the
# dialog and message faces of a traditional-Chinese system: the faces of that system,
# PMingLiU and MingLiU (新細明體, 細明體), become AR PL UMing TW (fonts-arphic-uming), so that
# the 950 texts keep every character. A replacement lists families in order: where a GB
# face is missing, AR PL UMing/UKai stand in.
set -euo pipefail
prefix=$1
wine=${WINE:-/usr/lib/wine/wine64}
# reg.exe gets its arguments through the C library's charset: a UTF-8 one carries the
# Chinese value names whole.
export WINEPREFIX=$prefix WINEDEBUG=-all LC_ALL=C.UTF-8

song='AR PL SungtiL GB\0AR PL UMing CN\0AR PL UMing TW'
kai='AR PL KaitiM GB\0AR PL UKai CN\0AR PL UKai TW'
ming='AR PL UMing TW\0AR PL UMing HK'
replacements='HKCU\Software\Wine\Fonts\Replacements'
for face in 宋体 SimSun 新宋体 NSimSun; do
  "$wine" reg add "$replacements" /v "$face" /t REG_MULTI_SZ /d "$song" /f >/dev/null
done
for face in 楷体 KaiTi 楷体_GB2312 KaiTi_GB2312; do
  "$wine" reg add "$replacements" /v "$face" /t REG_MULTI_SZ /d "$kai" /f >/dev/null
done
for face in PMingLiU MingLiU 新細明體 細明體; do
  "$wine" reg add "$replacements" /v "$face" /t REG_MULTI_SZ /d "$ming" /f >/dev/null
done
