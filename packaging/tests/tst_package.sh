#!/usr/bin/env bash
# The Debian package of this build tree, as a shop gets it: built with CPack, its control fields
# read, unpacked with dpkg -x into a folder standing for the root, and its programs run from
# there on the sample catalogue, with the Vorlane.ini example beside them pointing at it:
# tarifex-sql answers a query, Tarifex opens its window with the list on a real X server (Xvfb).
#
# Usage: tst_package.sh BUILD_DIR TARIFEX_SAMPLE VERSION
set -euo pipefail
build=$1
sample_program=$2
version=$3

work=$(mktemp -d /tmp/tarifex-package.XXXXXX)
started=()
cleanup() {
  local pid
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# --- the package ------------------------------------------------------------------------------

if ! cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  fail "cpack failed"
fi
deb=$work/out/tarifex_${version}_amd64.deb
[ -f "$deb" ] || fail "no ${deb##*/} among: $(cd "$work/out" && echo *.deb)"

[ "$(dpkg-deb -f "$deb" Package)" = tarifex ] || fail "package name $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
names=$(tr ',|' '\n' <<<"$depends" | sed 's/(.*)//; s/[[:space:]]//g' | grep -v '^$')
# Run-time libraries only: no development package, no database server.
bad=$(grep -E -- '-dev$|server|^postgresql|^mariadb|^mysql|^odbc-postgresql$|^tdsodbc$' \
  <<<"$names" || true)
[ -z "$bad" ] || fail "Depends names packages a shop's PC does not need: $bad"
# What the programs need at run time: Qt (its X11 platform plugin is in libqt6gui6), the
# Firebird and ODBC client libraries, SQLite, the picture libraries, and the window's fonts.
for needed in libqt6core6 libqt6gui6 libqt6widgets6 libfbclient2 libodbc2 libsqlite3-0 \
  libjpeg62-turbo libwmflite-0.2-7 libuemf0 fonts-liberation2; do
  grep -qx "$needed" <<<"$names" || fail "Depends lacks $needed"
done

# --- its files --------------------------------------------------------------------------------

root=$work/root
dpkg -x "$deb" "$root"
expected='/opt/tarifex/Tarifex
/opt/tarifex/tarifex-sql
/usr/bin/tarifex-sql
/usr/share/applications/tarifex.desktop
/usr/share/doc/tarifex/Vorlane.ini.example
/usr/share/doc/tarifex/odbc/odbc.ini
/usr/share/doc/tarifex/odbc/odbcinst.ini
/usr/share/icons/hicolor/scalable/apps/tarifex.svg'
actual=$(cd "$root" && find . ! -type d | sed 's/^\.//' | sort)
[ "$actual" = "$expected" ] || fail "the package holds:
$actual
instead of:
$expected"

for program in Tarifex tarifex-sql; do
  [ -x "$root/opt/tarifex/$program" ] || fail "/opt/tarifex/$program is not executable"
done
link=$(readlink "$root/usr/bin/tarifex-sql")
[ "$link" = /opt/tarifex/tarifex-sql ] || fail "/usr/bin/tarifex-sql links to $link"

desktop=$root/usr/share/applications/tarifex.desktop
desktop-file-validate "$desktop" || fail "the menu entry does not validate"
for line in 'Name=Tarifex' 'Exec=/opt/tarifex/Tarifex' 'Icon=tarifex'; do
  grep -qx "$line" "$desktop" || fail "the menu entry lacks $line"
done

# The example as Windows writes it: every line ending in CR LF, Windows-1252 text.
example=$root/usr/share/doc/tarifex/Vorlane.ini.example
[ "$(grep -c $'\r$' "$example")" = "$(wc -l <"$example")" ] || fail "Vorlane.ini.example has lines without CR LF"
grep -q $'^SenhaBD=N\xe3o\r$' "$example" || fail "Vorlane.ini.example is not Windows-1252 text"

# --- tarifex-sql on the sample ----------------------------------------------------------------

sample=$work/sample
"$sample_program" "$sample" >"$work/sample.log" 2>&1 || {
  cat "$work/sample.log"
  fail "tarifex-sample failed"
}
# The example's Standard profile, pointed at the sample: what a shop does after installing.
ini=$root/opt/tarifex/Vorlane.ini
sed "s|^Caminho=/srv/loja/dados\r\$|Caminho=$sample\r|" "$example" >"$ini"
grep -q "^Caminho=$sample"$'\r$' "$ini" || fail "the example has no Standard Caminho line to point at the sample"

rows=$("$root/opt/tarifex/tarifex-sql" --ini "$ini" \
  "SELECT Produto, Descricao FROM Cad_Produtos WHERE Produto = '100213'") ||
  fail "tarifex-sql failed"
[ "$rows" = $'Produto\tDescricao\n100213\tBERMUDA BORDADA BRANCA TAM P' ] ||
  fail "tarifex-sql answered: $rows"
echo "tarifex-sql: $(tail -n1 <<<"$rows")"

# --- Tarifex on a real X server ---------------------------------------------------------------

# Xvfb picks a free display and writes its number on descriptor 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
started+=($!)
for ((i = 0; i < 100; i++)); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
DISPLAY=:$(cat "$work/display")
export DISPLAY
export QT_QPA_PLATFORM=xcb

# The ids of the windows called exactly NAME (window names are not always plain text).
windows_named() { xwininfo -root -tree | grep -aF "\"$1\": (" | awk '{print $1}' || true; }
viewable() { [[ $(xwininfo -id "$1") == *'Map State: IsViewable'* ]]; }

title='Tarifex      v 2019.08.07'
"$root/opt/tarifex/Tarifex" >"$work/tarifex.log" 2>&1 &
tarifex=$!
started+=("$tarifex")
# The window comes up; an error box (titled with the program's name alone) would come up first.
error_box() {
  local box
  for box in $(windows_named Tarifex); do
    if viewable "$box"; then
      fail "an error box came up: $(cat "$work/tarifex.log")"
    fi
  done
}
window=
for ((i = 0; i < 150; i++)); do
  kill -0 "$tarifex" 2>/dev/null || fail "Tarifex ended: $(cat "$work/tarifex.log")"
  error_box
  window=$(windows_named "$title" | head -n1)
  if [ -n "$window" ] && viewable "$window"; then break; fi
  window=
  sleep 0.1
done
[ -n "$window" ] || fail "no window \"$title\" came up: $(cat "$work/tarifex.log")"
echo "window $window \"$title\" is up"
# The first entry's reset fills the list once the window is up; it would show an error too.
sleep 1
error_box
# The list shows products: rows of dark text fill the lower half of the window, where a
# failed or empty list leaves the blank grid.
import -display "$DISPLAY" -window "$window" "$work/window.png"
dark=$(convert "$work/window.png" -gravity south -crop 100%x50%+0+0 +repage -colorspace gray \
  -threshold 40% -negate -format '%[fx:mean]' info:)
echo "dark share of the lower half of the window: $dark"
awk -v dark="$dark" 'BEGIN { exit !(dark > 0.02) }' || fail "the window shows no list"
echo "ok"
