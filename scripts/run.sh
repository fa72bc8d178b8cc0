#!/usr/bin/env bash
# Installs what is needed, builds Tarifex, writes the sample catalogue and opens the program on it.
# Without a display it starts a virtual one (Xvfb with openbox) and keeps the program running
# there until it is closed or this script is interrupted.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
bash "$root/scripts/install-deps.sh" run
BUILD_DIR=$build bash "$root/scripts/build.sh"

sample=$root/sample
if [ ! -f "$sample/Cad_Produtos.DB" ]; then
  "$build/tools/samplecatalogue/tarifex-sample" "$sample"
fi
# The program reads Vorlane.ini beside its executable.
printf '[BDados]\r\nTipo=Standard\r\nCaminho=%s\r\n' "$sample" > "$build/startup/Vorlane.ini"

if [ -z "${DISPLAY:-}" ]; then
  export DISPLAY=:57
  Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null || true' EXIT
  sleep 1
  openbox >/dev/null 2>&1 &
  # A window mapped while the window manager is still starting can stay unmapped: wait until
  # it has announced itself on the root window.
  for ((i = 0; i < 100; i++)); do
    [[ $(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) == *'window id'* ]] && break
    sleep 0.05
  done
  echo "Tarifex is running on the virtual display $DISPLAY (take a screenshot with: import -display $DISPLAY -window root shot.png)"
fi
# Prices show in the workstation's currency format; a machine without regional settings of its
# own shows the sample as the Brazilian shops it is made for would see it.
if [ -z "${LC_ALL:-}" ]; then
  case "${LC_MONETARY:-${LANG:-C}}" in
  C | C.* | POSIX) export LC_MONETARY=pt_BR.UTF-8 LC_NUMERIC=pt_BR.UTF-8 ;;
  esac
fi
exec_status=0
"$build/startup/Tarifex" || exec_status=$?
exit $exec_status
