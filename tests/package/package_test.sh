#!/bin/sh
# package_test.sh BUILD_DIR SCRATCH
# Packs BUILD_DIR with cpack, checks the package's dependencies and contents,
# validates its metainfo and desktop entry, and runs both programs from the
# unpacked tree. Prints what is wrong on standard error; exit 1 if anything.
set -eu
build=$1
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch/out" "$scratch/root"

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; echo "package_test: cpack failed" >&2; exit 1; }
deb=$(ls "$scratch"/out/*.deb)
dpkg-deb -x "$deb" "$scratch/root"

status=0
fail() { echo "package_test: $*" >&2; status=1; }

# Dependencies come from the binaries (the C library, Qt, FFmpeg, SDL) and
# from what the map plugin loads by name.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libqt6widgets6 libavcodec libsdl2 qml6-module-qtwebengine; do
  case "$depends" in *"$lib"*) ;; *) fail "Depends lacks $lib: $depends" ;; esac
done

root=$scratch/root
for f in usr/bin/trailview usr/bin/trailview-cli usr/lib/trailview/libtrailview_webmap.so \
         usr/share/applications/trailview.desktop \
         usr/share/metainfo/org.trailview.Trailview.metainfo.xml \
         usr/share/icons/hicolor/48x48/apps/trailview.png \
         usr/share/icons/hicolor/256x256/apps/trailview.png \
         usr/share/man/man1/trailview.1.gz usr/share/man/man1/trailview-cli.1.gz; do
  [ -f "$root/$f" ] || fail "the package lacks /$f"
done

if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$root/usr/share/metainfo/org.trailview.Trailview.metainfo.xml" \
    >"$scratch/appstream.log" 2>&1 || { cat "$scratch/appstream.log" >&2; fail "metainfo invalid"; }
fi
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/trailview.desktop" >&2 ||
    fail "desktop entry invalid"
fi

# Libraries the package brings (plugins) are found in the unpacked tree.
LD_LIBRARY_PATH="$(find "$root/usr/lib" -type d 2>/dev/null | tr '\n' ':')${LD_LIBRARY_PATH:-}"
export LD_LIBRARY_PATH

# Every program and library of the package finds the libraries it links,
# on the system or in the package.
for elf in $(find "$root/usr" -type f \( -perm -u+x -o -name '*.so*' \)); do
  missing=$(ldd "$elf" 2>/dev/null | grep "not found" || true)
  [ -z "$missing" ] || fail "${elf#"$root"} lacks: $missing"
done

# Each program prints its usage on standard output and exits 0.
for program in trailview trailview-cli; do
  if ! "$root/usr/bin/$program" --help >"$scratch/$program.out" 2>"$scratch/$program.err"; then
    cat "$scratch/$program.err" >&2
    fail "$program --help failed"
  elif ! grep -q "^usage: $program" "$scratch/$program.out"; then
    fail "$program --help printed no usage on standard output"
  fi
done

# The manual describes every command the program offers.
for command in $(sed -n 's/^  trailview-cli \([a-z]*\) .*/\1/p' "$scratch/trailview-cli.out"); do
  zcat "$root/usr/share/man/man1/trailview-cli.1.gz" | grep -q "^\.BI \"$command " ||
    fail "trailview-cli(1) does not describe the command $command"
done

# The program, its package and its manual carry the one version.
version=$(dpkg-deb -f "$deb" Version)
[ "$("$root/usr/bin/trailview" --version)" = "trailview $version" ] ||
  fail "trailview --version does not say $version"
zcat "$root/usr/share/man/man1/trailview.1.gz" | grep -q "Trailview $version" ||
  fail "the manual does not name version $version"

exit $status
