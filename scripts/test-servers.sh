#!/usr/bin/env bash
# Starts and stops the private database servers the tests use, all files kept in DIR:
#   a Firebird 3 server (SYSDBA / plumbvise) with an empty database DIR/fb/loja.fdb, and
#   a PostgreSQL server reached through the psqlODBC data source "tarifex_pg".
# Both listen on 127.0.0.1 only, on free private ports, and run as the packages' service users
# when started by root. DIR/env.sh exports what the tests read (see write_env below).
#
# Usage: test-servers.sh start DIR [firebird|postgres]...   (default: both; safe to repeat)
#        test-servers.sh stop  DIR [firebird|postgres]...   (never leaves one running)
set -euo pipefail

usage() {
  echo "usage: $0 start|stop DIR [firebird|postgres]..." >&2
  exit 2
}
[ $# -ge 2 ] || usage
command=$1
if [ ! -d "$2" ]; then
  [ "$command" = start ] || exit 0
  mkdir -p "$2"
fi
dir=$(cd "$2" && pwd)
shift 2
servers=("$@")
[ ${#servers[@]} -gt 0 ] || servers=(firebird postgres)

fb_password=plumbvise
pg_user=tarifex
pg_password=tarifex-pg
pg_database=loja
# The login the "MSSQL" profile always uses, with the password a Vorlane.ini may store.
pg_sa_password=segredo
odbc_dsn=tarifex_pg

fb_dir=$dir/fb
fb_root=$fb_dir/root
fb_pidfile=$fb_dir/firebird.pid
fb_package_root=/usr/lib/x86_64-linux-gnu/firebird/3.0
fb_package_security=/var/lib/firebird/3.0/system/security3.fdb
pg_dir=$dir/pg
pg_data=$pg_dir/data
pg_bin=/usr/lib/postgresql/15/bin

die() {
  echo "test-servers: $*" >&2
  exit 1
}

# Runs a command as a service user when we are root, else as ourselves.
as_user() {
  local user=$1
  shift
  if [ "$(id -u)" = 0 ]; then
    setpriv --reuid="$user" --regid="$user" --init-groups "$@"
  else
    "$@"
  fi
}

owned_dir() {
  mkdir -p "$2"
  [ "$(id -u)" = 0 ] && chown "$1:$1" "$2"
  return 0
}

listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# Folders started at the same time look for ports from different places.
port_offset=$(($(printf '%s' "$dir" | cksum | cut -d' ' -f1) % 400))

# The port kept in FILE if nobody else listens there, else the first free one from BASE.
choose_port() {
  local file=$1 base=$2 port
  if [ -s "$file" ] && ! listening "$(cat "$file")"; then
    cat "$file"
    return
  fi
  for ((port = base; port < base + 200; port++)); do
    if ! listening "$port"; then
      echo "$port" >"$file"
      echo "$port"
      return
    fi
  done
  die "no free port from $base"
}

wait_for_port() {
  local port=$1 what=$2 i
  for ((i = 0; i < 200; i++)); do
    listening "$port" && return 0
    sleep 0.05
  done
  die "$what did not start listening on port $port"
}

# --- Firebird ---------------------------------------------------------------------------------

# Our server's process: the one named in the pid file, if it still runs the server and holds
# files of ours open (a reused pid belongs to someone else).
firebird_pids() {
  local pid fds
  [ -s "$fb_pidfile" ] || return 0
  pid=$(cat "$fb_pidfile")
  [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = firebird ] || return 0
  fds=$(find "/proc/$pid/fd" -maxdepth 1 -type l -printf '%l\n' 2>/dev/null) || fds=
  [ -z "$fds" ] || grep -qF "$fb_dir/" <<<"$fds" || return 0
  echo "$pid"
}

firebird_configure() {
  local port=$1
  owned_dir firebird "$fb_dir"
  owned_dir firebird "$fb_dir/lock"
  owned_dir firebird "$fb_dir/tmp"
  # The package's root folder with our own two configuration files: the server finds its
  # messages, plugins and character sets (WIN1252 among them) through the root. The character
  # set module must be a file of its own there: through a link its character sets are not found.
  mkdir -p "$fb_root"
  local entry
  for entry in "$fb_package_root"/*; do
    case ${entry##*/} in
    firebird.conf | databases.conf | intl) ;;
    *) ln -sfn "$entry" "$fb_root/${entry##*/}" ;;
    esac
  done
  rm -rf "$fb_root/intl"
  mkdir -p "$fb_root/intl"
  cp "$fb_package_root/intl/libfbintl.so" "$fb_root/intl/"
  ln -sfn "$fb_package_root/intl/fbintl.conf" "$fb_root/intl/fbintl.conf"
  cat >"$fb_root/databases.conf" <<EOF
security.db = $fb_dir/security3.fdb
{
	RemoteAccess = false
}
EOF
  cat >"$fb_root/firebird.conf" <<EOF
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $fb_dir/security3.fdb
UdfAccess = None
ServerMode = Super
EOF
}

firebird_env() {
  echo "FIREBIRD=$fb_root" "FIREBIRD_LOCK=$fb_dir/lock" "FIREBIRD_TMP=$fb_dir/tmp"
}

# A private copy of the package's security database whose SYSDBA has our password, set
# through an embedded connection before the server runs (user management always works on the
# configured security database, so the copy goes there first and a marker tells it is ready).
firebird_security() {
  [ -f "$fb_dir/security.ready" ] && return 0
  [ -f "$fb_package_security" ] || die "$fb_package_security missing: is firebird3.0-server installed?"
  cp "$fb_package_security" "$fb_dir/security3.fdb"
  [ "$(id -u)" != 0 ] || chown firebird:firebird "$fb_dir/security3.fdb"
  # shellcheck disable=SC2046
  as_user firebird env $(firebird_env) isql-fb -q -bail -user SYSDBA "$fb_dir/security3.fdb" \
    >>"$fb_dir/setup.log" 2>&1 <<EOF || die "setting the SYSDBA password failed (see $fb_dir/setup.log)"
create or alter user SYSDBA password '$fb_password' using plugin Srp;
commit;
EOF
  touch "$fb_dir/security.ready"
}

firebird_start() {
  [ -x /usr/sbin/firebird ] || die "/usr/sbin/firebird missing: is firebird3.0-server installed?"
  local pid port
  pid=$(firebird_pids | head -n1)
  if [ -n "$pid" ] && [ -s "$fb_dir/port" ] && listening "$(cat "$fb_dir/port")"; then
    return 0
  fi
  [ -z "$pid" ] || firebird_stop
  mkdir -p "$fb_dir"
  port=$(choose_port "$fb_dir/port" $((13050 + port_offset)))
  firebird_configure "$port"
  firebird_security
  rm -f "$fb_pidfile"
  local run_as=()
  [ "$(id -u)" != 0 ] || run_as=(setpriv --reuid=firebird --regid=firebird --init-groups)
  # Detached from this script so that it outlives it; the shell writes its pid, then becomes
  # the server.
  # shellcheck disable=SC2046,SC2016
  setsid -f "${run_as[@]}" env $(firebird_env) sh -c 'echo $$ >"$0"; exec /usr/sbin/firebird' \
    "$fb_pidfile" </dev/null >>"$fb_dir/server.log" 2>&1
  wait_for_port "$port" "Firebird"
  # Listening, and by us: a server that lost the port to another has gone.
  [ -n "$(firebird_pids)" ] || die "Firebird did not start (see $fb_dir/server.log and /var/log/firebird)"
  if [ ! -f "$fb_dir/loja.fdb" ]; then
    isql-fb -q -bail >>"$fb_dir/setup.log" 2>&1 <<EOF || die "creating loja.fdb failed (see $fb_dir/setup.log)"
create database '127.0.0.1/$port:$fb_dir/loja.fdb' user 'SYSDBA' password '$fb_password'
  page_size 8192;
commit;
EOF
  fi
}

firebird_stop() {
  local pid i
  pid=$(firebird_pids)
  [ -n "$pid" ] || return 0
  kill -TERM "$pid" 2>/dev/null || true
  for ((i = 0; i < 200; i++)); do
    [ -n "$(firebird_pids)" ] || break
    [ "$i" != 100 ] || kill -KILL "$pid" 2>/dev/null || true
    sleep 0.05
  done
  [ -n "$(firebird_pids)" ] || rm -f "$fb_pidfile"
}

# --- PostgreSQL -------------------------------------------------------------------------------

pg_ctl_() { as_user postgres "$pg_bin/pg_ctl" -D "$pg_data" "$@"; }

pg_running() { [ -d "$pg_data" ] && pg_ctl_ status >/dev/null 2>&1; }

psql_() {
  psql -X -q -v ON_ERROR_STOP=1 -h "$pg_dir/run" -p "$(cat "$pg_dir/port")" -U postgres "$@"
}

postgres_start() {
  [ -x "$pg_bin/initdb" ] || die "$pg_bin/initdb missing: is postgresql installed?"
  owned_dir postgres "$pg_dir"
  owned_dir postgres "$pg_dir/run"
  if ! pg_running; then
    if [ ! -f "$pg_data/PG_VERSION" ]; then
      rm -rf "$pg_data"
      as_user postgres "$pg_bin/initdb" -D "$pg_data" -U postgres -E UTF8 --locale=C.UTF-8 \
        --auth-local=trust --auth-host=scram-sha-256 --no-sync --no-instructions \
        >>"$pg_dir/setup.log" 2>&1 || die "initdb failed (see $pg_dir/setup.log)"
    fi
    local port
    port=$(choose_port "$pg_dir/port" $((15432 + port_offset)))
    pg_ctl_ -l "$pg_dir/server.log" -w -t 30 start -o "-c listen_addresses=127.0.0.1 -c port=$port \
-c unix_socket_directories=$pg_dir/run -c fsync=off -c synchronous_commit=off \
-c full_page_writes=off" >>"$pg_dir/setup.log" 2>&1 || die "PostgreSQL did not start (see $pg_dir/server.log)"
  fi
  if [ -z "$(psql_ -d postgres -tAc "SELECT 1 FROM pg_roles WHERE rolname = '$pg_user'")" ]; then
    psql_ -d postgres -c "CREATE ROLE $pg_user LOGIN PASSWORD '$pg_password'"
  fi
  if [ -z "$(psql_ -d postgres -tAc "SELECT 1 FROM pg_roles WHERE rolname = 'sa'")" ]; then
    psql_ -d postgres -c "CREATE ROLE sa LOGIN PASSWORD '$pg_sa_password'"
  fi
  if [ -z "$(psql_ -d postgres -tAc "SELECT 1 FROM pg_database WHERE datname = '$pg_database'")" ]; then
    psql_ -d postgres -c "CREATE DATABASE $pg_database OWNER $pg_user ENCODING 'UTF8' TEMPLATE template0"
  fi
  odbc_configure
}

postgres_stop() {
  [ -d "$pg_data" ] || return 0
  pg_ctl_ -m fast -w -t 20 stop >/dev/null 2>&1 || true
  if [ -s "$pg_data/postmaster.pid" ]; then
    local pid
    pid=$(head -n1 "$pg_data/postmaster.pid")
    if [ -n "$pid" ] && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = postgres ]; then
      kill -KILL "$pid" 2>/dev/null || true
    fi
  fi
}

odbc_configure() {
  local driver
  driver=$(find /usr/lib -path '*/odbc/psqlodbcw.so' 2>/dev/null | head -n1)
  [ -n "$driver" ] || die "psqlodbcw.so missing: is odbc-postgresql installed?"
  cat >"$dir/odbcinst.ini" <<EOF
[PostgreSQL Unicode]
Description = PostgreSQL ODBC driver (Unicode)
Driver = $driver
EOF
  cat >"$dir/odbc.ini" <<EOF
[$odbc_dsn]
Description = Tarifex test data source
Driver = PostgreSQL Unicode
Servername = 127.0.0.1
Port = $(cat "$pg_dir/port")
Database = $pg_database
ReadOnly = No
BoolsAsChar = 0
EOF
}

# --- both -------------------------------------------------------------------------------------

write_env() {
  {
    echo "# Written by test-servers.sh: the private servers in $dir."
    echo "export TARIFEX_SERVERS_DIR='$dir'"
    if [ -f "$fb_dir/loja.fdb" ] && [ -n "$(firebird_pids)" ]; then
      echo "export TARIFEX_FB_PORT=$(cat "$fb_dir/port")"
      echo "export TARIFEX_FB_SERVER='127.0.0.1/$(cat "$fb_dir/port"):$fb_dir/loja.fdb'"
      echo "export TARIFEX_FB_USER=SYSDBA"
      echo "export TARIFEX_FB_PASSWORD='$fb_password'"
    fi
    if pg_running; then
      echo "export TARIFEX_ODBC_DSN=$odbc_dsn"
      echo "export TARIFEX_ODBC_USER=$pg_user"
      echo "export TARIFEX_ODBC_PASSWORD='$pg_password'"
      echo "export TARIFEX_ODBC_SA_PASSWORD='$pg_sa_password'"
      echo "export ODBCSYSINI='$dir'"
      echo "export ODBCINI='$dir/odbc.ini'"
      echo "# psql -h \$TARIFEX_PG_HOST -p \$TARIFEX_PG_PORT -U \$TARIFEX_PG_USER -d \$TARIFEX_PG_DATABASE"
      echo "# (over that socket no password is asked; -U postgres is the superuser)"
      echo "export TARIFEX_PG_HOST='$pg_dir/run'"
      echo "export TARIFEX_PG_PORT=$(cat "$pg_dir/port")"
      echo "export TARIFEX_PG_USER=$pg_user"
      echo "export TARIFEX_PG_DATABASE=$pg_database"
    fi
  } >"$dir/env.sh.new"
  mv "$dir/env.sh.new" "$dir/env.sh"
}

case $command in
start)
  # The service users must be able to pass through DIR.
  chmod a+x "$dir"
  for s in "${servers[@]}"; do
    case $s in
    firebird) firebird_start ;;
    postgres) postgres_start ;;
    *) usage ;;
    esac
  done
  write_env
  ;;
stop)
  # Both at once: each takes a moment to shut down.
  for s in "${servers[@]}"; do
    case $s in
    firebird) firebird_stop & ;;
    postgres) postgres_stop & ;;
    *) usage ;;
    esac
  done
  wait
  status=0
  for s in "${servers[@]}"; do
    case $s in
    firebird) [ -z "$(firebird_pids)" ] || status=1 ;;
    postgres) ! pg_running || status=1 ;;
    esac
  done
  write_env
  exit $status
  ;;
*) usage ;;
esac
