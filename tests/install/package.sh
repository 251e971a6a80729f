# The Debian package: built with CPack, unpacked into a scratch root with dpkg -x, and
# run from there; it holds what the install tree holds and depends on what it links.
#   bash package.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?build dir}" && pwd)
scratch=$(mktemp -d /tmp/kova-package-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
command -v dpkg-deb >/dev/null || { echo "dpkg-deb missing"; exit 1; }

(cd "$build" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; fail "cpack failed"; }
deb=$(ls "$scratch"/out/*.deb)
dpkg-deb -x "$deb" "$scratch/root"

version=$("$scratch/root/usr/bin/kova-unit" --version)
[ "$version" = "kova-unit $(dpkg-deb -f "$deb" Version)" ] || fail "kova-unit --version from the package said '$version'"
for f in bin/kova bin/kova-file bin/kova-unitsim share/kova/kova.hlp share/kova/demo_unit.cfg \
         share/man/man1/kova.1 share/man/man1/kova-file.1 share/man/man1/kova-unit.1 share/man/man1/kova-unitsim.1 \
         share/bash-completion/completions/kova-unit share/bash-completion/completions/kova-file \
         share/doc/kova/README.md; do
    [ -s "$scratch/root/usr/$f" ] || fail "the package lacks /usr/$f"
done
# The program finds the help file of the package: it starts as far as the terminal.
out=$(cd "$scratch" && "$scratch/root/usr/bin/kova" </dev/null 2>/dev/null || true)
grep -q "Unable to initialize the terminal." <<<"$out" || fail "kova from the package said: $out"

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6 libncursesw6; do
    grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = kova ] || fail "package name"
echo "package ok: $(basename "$deb") Depends: $depends"
