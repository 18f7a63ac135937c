#!/usr/bin/env bash
# Installs every Debian package listed in tools/packages.txt that is not installed yet.
# Idempotent: runs apt-get only when something is missing (a package counts as
# there when an installed package provides it).
# When another installation (unattended upgrades, a second setup) holds the package
# lock, waits for it up to SETUP_LOCK_WAIT seconds (default 600), then stops with a message.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mapfile -t wanted < <(grep -v '^\s*#' "$here/packages.txt" | grep -v '^\s*$')
# Installed packages and what they provide (the nodejs of another source may carry npm).
declare -A have=()
while read -r name; do
  have[$name]=1
done < <(dpkg-query -W -f='${db:Status-Abbrev}|${Package}, ${Provides}\n' |
         awk -F'|' '$1 ~ /^.i/ { n = split($2, a, /, */)
                                 for (i = 1; i <= n; i++) { sub(/ .*/, "", a[i]); if (a[i] != "") print a[i] } }')
missing=()
for p in "${wanted[@]}"; do
  [ -n "${have[$p]:-}" ] || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "setup: installing ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
wait_s=${SETUP_LOCK_WAIT:-600}
lock_opt=(-o "DPkg::Lock::Timeout=$wait_s")

# apt-get update takes the package lists' lock, which DPkg::Lock::Timeout does not
# cover: while another installation holds it, it is tried again.
locked='Could not get lock|Unable to lock|Unable to acquire'
deadline=$((SECONDS + wait_s))
until out=$($sudo apt-get "${lock_opt[@]}" update -qq 2>&1); do
  if ! grep -Eq "$locked" <<<"$out"; then
    printf '%s\n' "$out" >&2
    echo "setup: apt-get update failed" >&2
    exit 1
  fi
  if [ $SECONDS -ge $deadline ]; then
    printf '%s\n' "$out" >&2
    echo "setup: another package installation has held the package lock for ${wait_s}s;" \
         "let it finish (or set SETUP_LOCK_WAIT to wait longer) and run this again" >&2
    exit 1
  fi
  echo "setup: another package installation holds the package lock; waiting..." >&2
  sleep 5
done
[ -z "$out" ] || printf '%s\n' "$out"
if ! $sudo apt-get "${lock_opt[@]}" install -y -qq --no-install-recommends "${missing[@]}"; then
  echo "setup: apt-get install failed (when another package installation held the package" \
       "lock, it was waited for up to ${wait_s}s: let it finish, or set SETUP_LOCK_WAIT, and" \
       "run this again)" >&2
  exit 1
fi
