#!/usr/bin/env bash
# Installs the build into a temporary prefix and plays the installed game from another folder:
# headless with --user-dir, then with the XDG folders (set and unset), checking where the
# player's files land and that the installed data tree is left alone.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$1
source=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix

fail() {
  echo "install_test: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" || {
  cat "$tmp/install.log" >&2
  fail "cmake --install failed"
}

share=$prefix/share
for f in bin/vexel-zuriz share/vexel-zuriz/data/models.dat share/vexel-zuriz/music/theme1.mid \
         share/vexel-zuriz/data/default-config.ini \
         share/vexel-zuriz/sounds/newgame.wav share/vexel-zuriz/textures/background.jpg \
         share/applications/vexel-zuriz.desktop share/man/man6/vexel-zuriz.6.gz \
         share/doc/vexel-zuriz/copyright share/doc/vexel-zuriz/changelog.gz \
         share/metainfo/io.github.vexelzuriz.VexelZuriz.metainfo.xml; do
  [ -f "$prefix/$f" ] || fail "not installed: $f"
done
# The backgrounds the game shows are bitmaps converted from the JPEGs: made at install time, as
# players cannot write an installed tree.
for n in "" 2 3 4; do
  [ -s "$share/vexel-zuriz/textures/bkgrgame$n.bmp" ] || fail "no converted bkgrgame$n.bmp"
done
[ -s "$share/vexel-zuriz/textures/background.bmp" ] || fail "no converted background.bmp"
for size in 16 32 48 64 128 256; do
  icon=$share/icons/hicolor/${size}x${size}/apps/vexel-zuriz.png
  [ -s "$icon" ] || fail "no icon $icon"
done
# Nothing but the data tree: no player files of the build's own runs.
for f in config.ini highscores.dat debug.txt result.txt; do
  [ ! -e "$share/vexel-zuriz/$f" ] || fail "installed a player file: $f"
done

desktop-file-validate "$share/applications/vexel-zuriz.desktop"
appstreamcli validate --no-net "$share/metainfo/io.github.vexelzuriz.VexelZuriz.metainfo.xml" \
  >"$tmp/appstream.log" || {
  cat "$tmp/appstream.log" >&2
  fail "appstreamcli validate failed"
}
if command -v man >/dev/null; then
  man -l "$share/man/man6/vexel-zuriz.6.gz" >/dev/null 2>&1 || fail "the man page does not format"
fi

# Played from elsewhere with one user folder.
mkdir -p "$tmp/elsewhere"
cd "$tmp/elsewhere"
"$prefix/bin/vexel-zuriz" --headless --frames 30 --user-dir "$tmp/user" ||
  fail "the installed game failed with --user-dir"
[ -s "$tmp/user/debug.txt" ] || fail "no debug.txt in --user-dir"
[ -f "$tmp/user/config.ini" ] || fail "no config.ini in --user-dir"

# Without --user-dir: the XDG folders, or their defaults under HOME; a first start makes them.
env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$tmp/home" \
  "$prefix/bin/vexel-zuriz" --headless --frames 30 --game 1 || fail "the game failed with HOME"
[ -f "$tmp/home/.config/vexel-zuriz/config.ini" ] || fail "no ~/.config/vexel-zuriz/config.ini"
# A first start is not silent: config.ini begins as the game's default, with volumes to hear.
grep -q "^Sound volume = 7" "$tmp/home/.config/vexel-zuriz/config.ini" ||
  fail "a first start's config.ini has no sound volume"
[ -s "$tmp/home/.local/share/vexel-zuriz/debug.txt" ] || fail "no ~/.local/share/.../debug.txt"
[ -f "$tmp/home/.local/share/vexel-zuriz/highscores.dat" ] || fail "no highscores.dat"
[ ! -e "$tmp/home/.config/vexel-zuriz/debug.txt" ] || fail "debug.txt in the config folder"

XDG_CONFIG_HOME="$tmp/xc" XDG_DATA_HOME="$tmp/xd" HOME="$tmp/home2" \
  "$prefix/bin/vexel-zuriz" --headless --frames 30 || fail "the game failed with XDG folders"
[ -f "$tmp/xc/vexel-zuriz/config.ini" ] || fail "no config.ini in XDG_CONFIG_HOME"
[ -s "$tmp/xd/vexel-zuriz/debug.txt" ] || fail "no debug.txt in XDG_DATA_HOME"
[ -f "$tmp/xd/vexel-zuriz/result.txt" ] || fail "no result.txt in XDG_DATA_HOME"
[ ! -e "$tmp/home2" ] || fail "HOME used although XDG folders were set"

for f in config.ini highscores.dat debug.txt result.txt; do
  [ ! -e "$share/vexel-zuriz/$f" ] || fail "the game wrote $f into the installed tree"
done
[ -z "$(ls -A "$tmp/elsewhere")" ] || fail "the game wrote into the current folder"

# The help names every file it reads and writes.
help=$("$prefix/bin/vexel-zuriz" --help)
for word in config.ini highscores.dat debug.txt result.txt XDG_CONFIG_HOME XDG_DATA_HOME \
            --data-dir --user-dir Alt+Enter; do
  grep -qF -- "$word" <<<"$help" || fail "--help does not mention $word"
done

# One version everywhere: the program, the newest release in the metainfo, the release history.
version=$("$prefix/bin/vexel-zuriz" --version | sed 's/^Vexel Zuriz //')
metainfo_version=$(grep -o '<release version="[^"]*"' \
  "$share/metainfo/io.github.vexelzuriz.VexelZuriz.metainfo.xml" | head -1 | cut -d'"' -f2)
changelog_version=$(zcat "$share/doc/vexel-zuriz/changelog.gz" | head -1 | sed 's/.*(\(.*\)).*/\1/')
[ "$metainfo_version" = "$version" ] || fail "metainfo release $metainfo_version, program $version"
[ "$changelog_version" = "$version" ] || fail "changelog $changelog_version, program $version"
echo "install_test: ok"
