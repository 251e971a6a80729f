# The install tree: programs, help file, sample configuration, manual pages that render
# without warnings, bash completion that completes, and the README.
#   bash install_tree.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?build dir}" && pwd)
root=$(mktemp -d /tmp/kova-install-XXXXXX)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$root/usr" >/dev/null

for f in bin/kova bin/kova-file bin/kova-unit bin/kova-unitsim share/kova/kova.hlp share/kova/demo_unit.cfg \
         share/doc/kova/README.md share/bash-completion/completions/kova-unit \
         share/bash-completion/completions/kova-file; do
    [ -s "$root/usr/$f" ] || fail "$f is not installed"
done

for page in kova kova-file kova-unit kova-unitsim; do
    file="$root/usr/share/man/man1/$page.1"
    [ -s "$file" ] || fail "$page(1) is not installed"
    warnings=$(MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page(1) renders with warnings: $warnings"
    text=$(MANWIDTH=80 man -l "$file" 2>/dev/null)
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT FILES "EXIT STATUS" EXAMPLES; do
        grep -qx "$section" <<<"$text" || fail "$page(1) has no $section section"
    done
    grep -q -- "--version" <<<"$text" || fail "$page(1) does not name --version"
    grep -q "@" "$file" && fail "$page(1) keeps an unreplaced @VARIABLE@"
done
# Every KOVA_ variable the programs read is in the pages.
src=$(cd "$(dirname "$0")/../.." && pwd)
pages=$(cat "$root"/usr/share/man/man1/*.1)
for v in $(grep -rhoE '"KOVA_[A-Z]+' "$src"/{app,ui,editors,link,print,files,config,services,platform} | tr -d '"' | sort -u); do
    grep -q "$v" <<<"$pages" || fail "$v is read by a program but not in any manual page"
done

# completion: complete WORD... gives what the completion offers for the last word.
complete_words() {
    local program=$1
    shift
    bash --norc -c '
        . "$1"; shift
        COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
        "$(complete -p "$1" | sed "s/.*-F \([^ ]*\).*/\1/")" 2>/dev/null
        printf "%s\n" "${COMPREPLY[@]}"' _ "$root/usr/share/bash-completion/completions/$program" "$@"
}
expect_completion() {   # expect_completion PROGRAM "EXPECTED WORDS" WORD...
    local program=$1 expected=$2
    shift 2
    got=$(complete_words "$program" "$@" | sort | tr '\n' ' ')
    want=$(tr ' ' '\n' <<<"$expected" | sort | tr '\n' ' ')
    [ "$got" = "$want" ] || fail "$program $*: completed to '$got', expected '$want'"
}
expect_completion kova-unit "identify read write verify clock" kova-unit ""
expect_completion kova-unit "verify" kova-unit ve
expect_completion kova-unit "COM1 COM2 COM3 COM4" kova-unit read --port CO
expect_completion kova-unit "--set-pc-time" kova-unit clock --port COM1 --se
expect_completion kova-unit "--log" kova-unit read --l
expect_completion kova-file "check normalize diff" kova-file ""
expect_completion kova-file "--help" kova-file --he
cd "$root"
touch unit-a.cfg unit-b.cfg
expect_completion kova-file "unit-a.cfg unit-b.cfg" kova-file diff unit-
expect_completion kova-unit "unit-a.cfg unit-b.cfg" kova-unit write --port COM1 unit-
[ -n "$(complete_words kova-unit kova-unit identify --port /dev/tty)" ] || fail "no /dev/tty* offered for --port"
echo "install tree ok"
