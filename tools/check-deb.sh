#!/usr/bin/env bash
# Inspects the Debian package the build made: its name, control fields,
# dependencies and files, then starts the packaged program the way an installed
# one starts (a read-only executable folder) and checks that its first start
# creates a fresh database in the user's data folder.
#
#   tools/check-deb.sh build/stocklane_<version>_<arch>.deb
set -euo pipefail

deb=${1:?usage: check-deb.sh PACKAGE.deb}
failures=0
fail() {
  echo "check-deb: $*" >&2
  failures=$((failures + 1))
}

[[ $(basename "$deb") =~ ^stocklane_[0-9][0-9.]*_[a-z0-9]+\.deb$ ]] || fail "unexpected file name $(basename "$deb")"

info=$(dpkg-deb --info "$deb")
field() { dpkg-deb --field "$deb" "$1"; }
[[ $(field Package) == stocklane ]] || fail "Package is '$(field Package)'"
[[ $(field Architecture) == "$(dpkg --print-architecture)" ]] || fail "Architecture is '$(field Architecture)'"
[[ -n $(field Maintainer) ]] || fail "no Maintainer"
[[ -n $(field Description) ]] || fail "no Description"
depends=$(field Depends)
# Taken from the shared libraries (dpkg-shlibdeps), with versions.
for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 \
  libsqlite3-0 libzip4 libsodium23 libpq5; do
  [[ ", $depends" == *", $library (>= "* ]] || fail "Depends lacks a versioned $library: $depends"
done
[[ ", $depends," == *", qt6-qpa-plugins,"* ]] || fail "Depends lacks qt6-qpa-plugins: $depends"
# Named in packaging/: the bar code library of the labels.
[[ ", $depends" == *", libzint2.11"* ]] || fail "Depends lacks libzint2.11: $depends"

contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for path in \
  ./usr/bin/stocklane \
  ./usr/bin/stocklane-cli \
  ./usr/share/stocklane/stocklan.ddb \
  ./usr/share/stocklane/basestk.ddb \
  ./usr/share/stocklane/help/index.html \
  ./usr/share/stocklane/help/style.css \
  ./usr/share/stocklane/help/shot-main.png \
  ./usr/share/stocklane/help/stocklane.svg \
  ./usr/share/applications/stocklane.desktop \
  ./usr/share/icons/hicolor/scalable/apps/stocklane.svg \
  ./usr/share/metainfo/stocklane.metainfo.xml \
  ./usr/share/man/man1/stocklane-cli.1.gz; do
  grep -qxF "$path" <<<"$contents" || fail "missing $path"
done
if grep -E '/(tst_|stocklane-gen|stocklane_make_template)' <<<"$contents"; then
  fail "test or build tools in the package"
fi

root=$(mktemp -d "${TMPDIR:-/tmp}/stocklane-deb.XXXXXX")
pid=
cleanup() {
  [[ -n $pid ]] && kill "$pid" 2>/dev/null
  chmod -R u+w "$root"
  rm -rf "$root"
}
trap cleanup EXIT
dpkg-deb --extract "$deb" "$root"

grep -qx 'Exec=stocklane' "$root/usr/share/applications/stocklane.desktop" || fail "desktop entry does not start stocklane"
grep -q '^Categories=.*Office;' "$root/usr/share/applications/stocklane.desktop" || fail "desktop entry not in Office"
gzip -t "$root/usr/share/man/man1/stocklane-cli.1.gz" || fail "man page not gzip"
readelf -S "$root/usr/bin/stocklane" | grep -q '\.debug_info' && fail "program not stripped"

# An installed program: the executable's folder is read-only, no
# STOCKLANE_HOME, a fresh home folder.
chmod 555 "$root/usr/bin"
home="$root/home"
mkdir -p "$home"
env -u STOCKLANE_HOME -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" \
  "$root/usr/bin/stocklane-cli" sql --csv "$root/usr/share/stocklane/basestk.ddb" \
  "select count(*) as Items from Material" >"$root/cli.out" 2>&1 || fail "stocklane-cli failed: $(cat "$root/cli.out")"
grep -q '^Items' "$root/cli.out" || fail "stocklane-cli printed: $(cat "$root/cli.out")"

env -u STOCKLANE_HOME -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" QT_QPA_PLATFORM=offscreen \
  "$root/usr/bin/stocklane" >"$root/gui.out" 2>&1 &
pid=$!
database="$home/.local/share/stocklane/stocklan.mdb"
for _ in $(seq 1 100); do
  [[ -s $database ]] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
[[ -s $database ]] || fail "the first start made no database in ~/.local/share/stocklane: $(cat "$root/gui.out")"
[[ $(head -c 15 "$database") == "SQLite format 3" ]] || fail "the new database is not an SQLite file"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=

if ((failures > 0)); then
  echo "$info" >&2
  exit 1
fi
echo "check-deb: $(basename "$deb") is complete ($(field Installed-Size) KiB installed)"
