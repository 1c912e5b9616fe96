#!/usr/bin/env bash
# The Debian package, from a built tree: cpack makes it, lintian finds no error or warning in it, it is installed into
# a scratch root and upgraded there, the installed program and tools are started (offscreen), and it is removed, with
# a user's data beside it untouched.
#   scripts/package-test.sh BUILD_DIR VERSION
# As root, dpkg itself installs, upgrades and removes the package in the scratch root (dpkg --root, with an
# administrative folder of its own); otherwise the package is unpacked there with dpkg-deb -x and removed by
# deleting its files, which checks everything but dpkg's own bookkeeping.
set -euo pipefail
build=$(cd "$1" && pwd)
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

# Only the package is made here: the tree has been built by the test command.
(cd "$build" && cpack -G DEB -B "$work/out" > "$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb="$work/out/evrimo_${version}_amd64.deb"
[ -f "$deb" ] || { ls "$work/out"; fail "no evrimo_${version}_amd64.deb"; }

# Declared dependencies: the Qt libraries found by dpkg-shlibdeps and the plugins named by the build.
depends=$(dpkg-deb -f "$deb" Depends)
for d in libqt6widgets6 libqt6sql6 libqt6sql6-sqlite libqt6sql6-psql qt6-qpa-plugins libcsv3; do
    grep -qw -- "$d" <<< "$depends" || fail "Depends lacks $d: $depends"
done

# Debian's own check of the package, every tag shown, fails on any error or warning: the binaries carry the hardening
# flags (RELRO, BIND_NOW, stack protector, FORTIFY, PIE), the changelog and the copyright notice are there.
lintian -I -E --pedantic --fail-on error,warning "$deb" > "$work/lintian.log" 2>&1 ||
    { cat "$work/lintian.log"; fail "lintian reports errors or warnings"; }

# No maintainer scripts, and every file under /usr: nothing of the package reaches a user's folders.
mkdir "$work/control"
dpkg-deb -e "$deb" "$work/control"
for s in preinst postinst prerm postrm; do
    [ ! -e "$work/control/$s" ] || fail "maintainer script $s"
done
outside=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '^\./$' | grep -v '^\./usr/' || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"

root="$work/root"
home="$work/home"
mkdir -p "$root" "$home"
# A user's data, there before the package: it must survive installing, upgrading and removing.
mkdir -p "$home/.local/share/evrimo"
cp "$build/packaging/BDPsy.mdb" "$home/.local/share/evrimo/BDPsy.mdb"
sum_before=$(sha256sum "$home/.local/share/evrimo/BDPsy.mdb")

use_dpkg=0
[ "$(id -u)" -eq 0 ] && use_dpkg=1
dpkg_root() {
    dpkg --root="$root" --admindir="$root/var/lib/dpkg" --log=/dev/null --force-depends --force-not-root \
        --force-script-chrootless "$@" > "$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg $*"; }
}
if [ $use_dpkg -eq 1 ]; then
    mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
    touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
    dpkg_root -i "$deb"
    # An upgrade: the same tree packaged as a newer version, installed over it.
    (cd "$build" && cpack -G DEB -B "$work/newer" -D CPACK_PACKAGE_VERSION="${version}+1" > "$work/cpack.log" 2>&1) ||
        { cat "$work/cpack.log"; fail "cpack of the newer version"; }
    dpkg_root -i "$work/newer/evrimo_${version}+1_amd64.deb"
    installed=$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Version}' evrimo)
    [ "$installed" = "${version}+1" ] || fail "upgraded to $installed"
else
    dpkg-deb -x "$deb" "$root"
fi

expected=(
    usr/bin/evrimo usr/bin/evrimo-builddb usr/bin/evrimo-copydb usr/bin/evrimo-export usr/bin/evrimo-score
    usr/bin/evrimo-printportraits usr/bin/evrimo-serve
    usr/share/evrimo/BDPsy.mdb usr/share/evrimo/content/catalogue.csv usr/share/evrimo/content/ank.csv
    usr/share/evrimo/content/README.md
    usr/share/applications/evrimo.desktop usr/share/icons/hicolor/scalable/apps/evrimo.svg
    usr/share/man/man1/evrimo.1.gz usr/share/man/man1/evrimo-builddb.1.gz usr/share/man/man1/evrimo-copydb.1.gz
    usr/share/man/man1/evrimo-export.1.gz usr/share/man/man1/evrimo-score.1.gz
    usr/share/man/man1/evrimo-printportraits.1.gz usr/share/man/man1/evrimo-serve.1.gz
    usr/share/evrimo/guide/index.html usr/share/evrimo/guide/img/portrait.png usr/share/doc/evrimo/copyright
)
for f in "${expected[@]}"; do
    [ -f "$root/$f" ] || fail "not installed: /$f"
done
desktop-file-validate "$root/usr/share/applications/evrimo.desktop" || fail "desktop entry"

# The installed programs, as a user starts them, with folders of a scratch user.
export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$work/run"
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
mkdir -m 700 "$work/run"
bin="$root/usr/bin"
# Help and version need no window system.
[ "$(env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY "$bin/evrimo" --version)" = "Эвримо $version" ] ||
    fail "evrimo --version"
# The help is read whole before it is searched: a search that stops at its first match would close the pipe on a
# program still writing, and the program's broken pipe would count as a failure.
grep -q -- "--user-folder" <<< "$("$bin/evrimo" --help)" || fail "evrimo --help"
for t in evrimo-builddb evrimo-copydb evrimo-export evrimo-score evrimo-printportraits evrimo-serve; do
    [ "$("$bin/$t" --version)" = "$t (Эвримо) $version" ] || fail "$t --version"
    help=$("$bin/$t" --help) || fail "$t --help (exit status)"
    grep -q "^Использование: $t" <<< "$help" || fail "$t --help"
done
# The installed tool builds a database from the installed content.
"$bin/evrimo-builddb" "$root/usr/share/evrimo/content" "$work/built.mdb" > /dev/null || fail "evrimo-builddb"

# Started as the desktop entry says, from the home folder, with the user's database in the data folder: straight to
# the main window, working in the data folder.
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/evrimo.desktop")
[ "$exec_line" = "evrimo --user-folder" ] || fail "Exec=$exec_line"
read -ra exec_words <<< "$exec_line"
started=$(cd "$home" && timeout 60 "$bin/${exec_words[0]}" "${exec_words[@]:1}" --report-start \
    2>"$work/stderr") || { cat "$work/stderr"; fail "evrimo did not start"; }
grep -qx "окно: frmTitM" <<< "$started" || fail "no main window: $started"
grep -qx "папка: $home/.local/share/evrimo" <<< "$started" || fail "not in the data folder: $started"
grep -qx "база данных: BDPsy.mdb" <<< "$started" || fail "not the user's database: $started"
# The installed program finds its installed content and guide, not those of the tree it was built from.
grep -qx "содержимое: $root/usr/share/evrimo/content" <<< "$started" || fail "content: $started"
grep -qx "руководство: $root/usr/share/evrimo/guide/index.html" <<< "$started" || fail "guide: $started"

# A first start without a database: the dialog that asks comes first, then the main window.
mkdir -p "$work/empty"
started=$(cd "$work/empty" && timeout 60 "$bin/evrimo" --report-start 2>"$work/stderr") ||
    { cat "$work/stderr"; fail "evrimo did not start without a database"; }
grep -qx "окно: frmFirstStart" <<< "$started" || fail "no first-start dialog: $started"
grep -qx "папка: $work/empty" <<< "$started" || fail "a terminal start left its folder: $started"
[ ! -e "$work/empty/BDPsy.mdb" ] || fail "a database was created without asking"

if [ $use_dpkg -eq 1 ]; then
    dpkg_root --purge evrimo
    left=$(find "$root" -path "$root/var" -prune -o -type f -print)
    [ -z "$left" ] || fail "left after removal: $left"
else
    rm -rf "$root"
fi
[ "$(sha256sum "$home/.local/share/evrimo/BDPsy.mdb")" = "$sum_before" ] || fail "the user's data changed"
# The package that passed is kept for installing: BUILD_DIR/package/.
mkdir -p "$build/package"
cp "$deb" "$build/package/"
echo "package: $build/package/$(basename "$deb"), installed, started and removed"
