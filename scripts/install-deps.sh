#!/usr/bin/env bash
# Installs the Debian packages Tarifex needs, asking apt only for what is missing:
#   install-deps.sh run    building and running the program (scripts/run.sh)
#   install-deps.sh test   that, and what the tests need besides: database servers, reference
#                          readers and renderers, clang for fuzzing (scripts/test.sh; the default)
# It stops, disables and reconfigures nothing it finds on the machine. Database servers it
# installs are kept from starting while apt sets them up (a policy-rc.d of its own, only where
# the machine has none); the tests run private instances of their own.
set -euo pipefail

purpose=${1:-test}

# Building and running: compiler and build tools (dpkg-dev: dpkg-shlibdeps, which computes the
# Debian package's dependencies), Qt, the libraries the program links, the Firebird and ODBC
# client libraries, the fonts of the window, and a virtual display with a window manager for
# machines without one (xprop of x11-utils tells when the window manager is up).
# The build configures the test programs too, whose exact decimal arithmetic needs GMP's C++
# headers. The locales package holds the Brazilian regional settings run.sh uses.
run_packages=(
  cmake ninja-build g++ pkg-config dpkg-dev
  qt6-base-dev qt6-base-dev-tools libgmp-dev
  libsqlite3-dev libjpeg62-turbo-dev libwmf-dev libuemf-dev libxxhash-dev
  firebird-dev libfbclient2 unixodbc-dev unixodbc
  fonts-liberation2 locales
  xvfb xauth openbox x11-utils
)
# Tests only: the servers behind the Firebird and ODBC tests, the FreeTDS driver of the SQL
# Server example, the independent Paradox reader, reference picture tools, the metafile
# reference rendering (soffice --headless --convert-to png), the package's menu entry check, a
# clock set back for one process (a file server's clock ahead of ours), clang for the fuzz
# targets, and the style checker.
test_packages=(
  firebird3.0-server firebird3.0-utils postgresql odbc-postgresql tdsodbc
  pxlib-dev imagemagick libjpeg-turbo-progs libreoffice-draw
  desktop-file-utils libfaketime
  clang libclang-rt-14-dev clang-format
)

case $purpose in
run)
  packages=("${run_packages[@]}")
  locales=(pt_BR)
  ;;
test)
  packages=("${run_packages[@]}" "${test_packages[@]}")
  # Regional settings the tests read: Brazilian (the shops'), US, and one with a non-ASCII
  # separator.
  locales=(pt_BR en_US fr_FR)
  ;;
*)
  echo "usage: $0 [run|test]" >&2
  exit 2
  ;;
esac

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

# Pids of the servers that run the package's Firebird binary as its service does: without a
# root folder of their own (the tests' private servers name theirs in FIREBIRD).
service_firebird_pids() {
  local exe pid
  for exe in /proc/[0-9]*/exe; do
    [ "$(readlink "$exe" 2>/dev/null)" = /usr/sbin/firebird ] || continue
    pid=${exe#/proc/}
    pid=${pid%/exe}
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep '^FIREBIRD=' >/dev/null || echo "$pid"
  done
  return 0
}

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  # Server packages start their service from their maintainer scripts; a policy-rc.d answering
  # "not now" (101) keeps them from it while we install them. One the machine already has
  # decides for itself, and is left alone.
  policy=/usr/sbin/policy-rc.d
  own_policy=
  if [ ! -e "$policy" ] &&
    (set -o noclobber && printf '#!/bin/sh\n# Written by Tarifex scripts/install-deps.sh while it installs packages.\nexit 101\n' >"$policy") 2>/dev/null; then
    own_policy=1
    chmod 755 "$policy"
    trap 'rm -f "$policy"' EXIT
    trap 'exit 130' INT TERM
  fi
  new_firebird=
  [[ " ${missing[*]} " != *" firebird3.0-server "* ]] || new_firebird=1
  before=" $(service_firebird_pids | tr '\n' ' ') "
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
  if [ -n "$own_policy" ]; then
    rm -f "$policy"
    trap - EXIT
  fi

  # Should installing the Firebird server package have started its server after all, that
  # server is ours to stop: the tests run a private one. Servers that ran before are not touched.
  for pid in $([ -z "$new_firebird" ] || service_firebird_pids); do
    [[ $before == *" $pid "* ]] && continue
    echo "install-deps: installing firebird3.0-server started its Firebird server (pid $pid); stopping that server, which this installation started"
    if command -v systemctl >/dev/null 2>&1 &&
      [ "$(systemctl show -p MainPID --value firebird3.0.service 2>/dev/null)" = "$pid" ]; then
      systemctl stop firebird3.0.service || true
    else
      kill -TERM "$pid" 2>/dev/null || true
    fi
  done
fi

for loc in "${locales[@]}"; do
  locale -a 2>/dev/null | grep -i "^${loc}\.utf-\?8$" >/dev/null || localedef -i "$loc" -f UTF-8 "$loc.UTF-8"
done
exit 0
