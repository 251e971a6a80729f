# The Debian package: built with CPack, checked by lintian, unpacked into a scratch root with
# dpkg -x and run from there; it holds what the install tree holds and depends on what it links.
#   bash package.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?build dir}" && pwd)
scratch=$(mktemp -d /tmp/kova-package-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
command -v dpkg-deb >/dev/null || { echo "dpkg-deb missing"; exit 1; }
command -v lintian >/dev/null || { echo "lintian missing (scripts/deps.sh test installs it)"; exit 1; }

(cd "$build" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; fail "cpack failed"; }
deb=$(ls "$scratch"/out/*.deb)
# Every error and warning fails, except those the package's override file explains.
# (--show-overrides would count the overridden ones as failures too, so they are listed apart.)
lintian_out=$(lintian --fail-on error,warning "$deb" 2>&1) || { echo "$lintian_out"; fail "lintian reports errors or warnings"; }
echo "lintian: ${lintian_out:-clean}; overridden:"
lintian --show-overrides "$deb" 2>&1 | grep '^O:' || true
dpkg-deb -x "$deb" "$scratch/root"

version=$("$scratch/root/usr/bin/kova-unit" --version)
full=$(dpkg-deb -f "$deb" Version)
[ "$version" = "kova-unit ${full%-*}" ] || fail "kova-unit --version from the package said '$version' (package $full)"
for f in bin/kova bin/kova-file bin/kova-unitsim share/kova/kova.hlp share/kova/demo_unit.cfg \
         share/man/man1/kova.1.gz share/man/man1/kova-file.1.gz share/man/man1/kova-unit.1.gz \
         share/man/man1/kova-unitsim.1.gz share/bash-completion/completions/kova-unit \
         share/bash-completion/completions/kova-file share/doc/kova/README.md.gz share/doc/kova/copyright \
         share/doc/kova/changelog.Debian.gz share/lintian/overrides/kova; do
    [ -s "$scratch/root/usr/$f" ] || fail "the package lacks /usr/$f"
done
# The pages name the package's data directory, whatever prefix the build was configured with.
zcat "$scratch/root/usr/share/man/man1/kova.1.gz" | grep -q '^\.B /usr/share/kova/demo_unit.cfg$' ||
    fail "kova(1) does not name /usr/share/kova/demo_unit.cfg"
zcat "$scratch/root/usr/share/doc/kova/changelog.Debian.gz" | head -1 | grep -qF "kova ($full)" ||
    fail "changelog.Debian does not start with version $full"
[ "$(dpkg-deb -f "$deb" Maintainer)" = "$(zcat "$scratch/root/usr/share/doc/kova/changelog.Debian.gz" |
     sed -n 's/^ -- \(.*>\)  .*/\1/p' | head -1)" ] || fail "the changelog's maintainer is not the package's"
# The program finds the help file of the package: it starts as far as the terminal.
out=$(cd "$scratch" && "$scratch/root/usr/bin/kova" </dev/null 2>/dev/null || true)
grep -q "Unable to initialize the terminal." <<<"$out" || fail "kova from the package said: $out"

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6 libncursesw6; do
    grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = kova ] || fail "package name"
echo "package ok: $(basename "$deb") Depends: $depends"
