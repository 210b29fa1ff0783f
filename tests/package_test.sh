#!/usr/bin/env bash
# Tries the Debian package as a player's machine would, end to end; needs root, as it installs
# and removes the package for real. Checks it with lintian, installs it with apt-get (which
# must find every dependency it declares), checks that each library the game links comes from a
# package it depends on, plays the installed game headless from another folder with a fresh HOME
# (the player's files in the XDG folders, nothing beside the game or in the current folder),
# then removes and purges it and checks that nothing is left behind.
# Usage: package_test.sh FILE.deb
set -euo pipefail

deb=$(realpath "$1")
pkg=vexel-zuriz
game=/usr/games/vexel-zuriz
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail() {
  echo "package_test: $*" >&2
  exit 1
}
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

echo "package_test: lintian $(basename "$deb")"
lintian --fail-on error "$deb" || fail "lintian reports errors"

export DEBIAN_FRONTEND=noninteractive
apt=(apt-get -y -qq -o DPkg::Lock::Timeout=600)  # waits while another apt or dpkg runs
if installed $pkg; then "${apt[@]}" purge $pkg >/dev/null; fi
"${apt[@]}" install --no-install-recommends "$deb" >"$tmp/apt.log" 2>&1 || {
  cat "$tmp/apt.log" >&2
  fail "apt-get install failed"
}
installed $pkg || fail "not installed after apt-get install"
[ -x $game ] || fail "no $game"

# Each library the executable links comes from a package the package depends on.
depends=$(dpkg-query -W -f='${Depends}' $pkg | tr ',|' '\n\n' | sed 's/(.*//; s/[[:space:]]//g')
for lib in $(objdump -p $game | awk '$1 == "NEEDED" { print $2 }'); do
  path=$(ldd $game | awk -v lib="$lib" '$1 == lib { print $3 }')
  # Merged /usr: the loader may name /lib where the package ships /usr/lib, or the other way.
  owner=$( (dpkg-query -S "$path" || dpkg-query -S "/usr$path" || dpkg-query -S "${path#/usr}") \
           2>/dev/null | head -1 | cut -d: -f1) || true
  [ -n "$owner" ] || fail "$lib ($path) belongs to no package"
  grep -qx "$owner" <<<"$depends" || fail "$lib comes from $owner, which is not a dependency"
done

# Played from another folder with a fresh HOME and no XDG variables: the defaults under HOME.
mkdir -p "$tmp/elsewhere" "$tmp/home"
(cd "$tmp/elsewhere" && env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$tmp/home" \
  $game --headless --frames 120 --game 1 --screenshot "$tmp/shot.png") ||
  fail "the installed game failed"
[ -f "$tmp/home/.config/vexel-zuriz/config.ini" ] || fail "no ~/.config/vexel-zuriz/config.ini"
for f in debug.txt highscores.dat result.txt; do
  [ -f "$tmp/home/.local/share/vexel-zuriz/$f" ] || fail "no ~/.local/share/vexel-zuriz/$f"
done
[ -s "$tmp/home/.local/share/vexel-zuriz/debug.txt" ] || fail "an empty debug.txt"
[ -s "$tmp/shot.png" ] || fail "no screenshot"
[ -z "$(ls -A "$tmp/elsewhere")" ] || fail "the game wrote into the current folder"
# The SoundFont it depends on is found: the music plays (silently, with no sound device).
if grep -q "no music" "$tmp/home/.local/share/vexel-zuriz/debug.txt"; then
  grep "no music" "$tmp/home/.local/share/vexel-zuriz/debug.txt" >&2
  fail "the installed game has no music"
fi
# The game wrote nothing into its own tree: the package's files are exactly its own.
dpkg --verify $pkg || fail "the package's files changed"
owned=$(dpkg-query -L $pkg | while read -r f; do [ -f "$f" ] && echo "$f"; done | sort)
present=$(find /usr/share/vexel-zuriz -type f | sort)
[ -z "$(comm -13 <(echo "$owned") <(echo "$present"))" ] ||
  fail "files in /usr/share/vexel-zuriz that the package does not own"

"${apt[@]}" remove $pkg >/dev/null || fail "apt-get remove failed"
# With no configuration files, removing leaves nothing for apt to purge; dpkg purges what is left.
dpkg --purge $pkg >/dev/null 2>&1 || fail "dpkg --purge failed"
! installed $pkg || fail "still installed after purge"
for path in $game /usr/share/vexel-zuriz /usr/share/doc/vexel-zuriz \
            /usr/share/applications/vexel-zuriz.desktop /usr/share/man/man6/vexel-zuriz.6.gz; do
  [ ! -e "$path" ] || fail "left behind after purge: $path"
done
echo "package_test: ok"
