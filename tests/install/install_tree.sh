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
         share/doc/kova/README.md.gz share/doc/kova/copyright share/bash-completion/completions/kova-unit \
         share/bash-completion/completions/kova-file; do
    [ -s "$root/usr/$f" ] || fail "$f is not installed"
done

for page in kova kova-file kova-unit kova-unitsim; do
    file="$root/usr/share/man/man1/$page.1.gz"
    [ -s "$file" ] || fail "$page(1) is not installed"
    warnings=$(MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page(1) renders with warnings: $warnings"
    text=$(MANWIDTH=80 man -l "$file" 2>/dev/null)
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT FILES "EXIT STATUS" EXAMPLES; do
        grep -qx "$section" <<<"$text" || fail "$page(1) has no $section section"
    done
    grep -q -- "--version" <<<"$text" || fail "$page(1) does not name --version"
    zcat "$file" | grep -q "@" && fail "$page(1) keeps an unreplaced @VARIABLE@"
done
# The pages name the data directory of the prefix installed, not the one configured.
zcat "$root/usr/share/man/man1/kova.1.gz" | grep -qF "$root/usr/share/kova/demo_unit.cfg" ||
    fail "kova(1) does not name $root/usr/share/kova/demo_unit.cfg"
# Every KOVA_ variable the programs read is in the pages.
src=$(cd "$(dirname "$0")/../.." && pwd)
pages=$(zcat "$root"/usr/share/man/man1/*.1.gz)
for v in $(grep -rhoE '"KOVA_[A-Z0-9_]+' "$src"/{app,ui,editors,link,print,files,config,services,platform} | tr -d '"' | sort -u); do
    grep -q "$v" <<<"$pages" || fail "$v is read by a program but not in any manual page"
done
# Every long option a program's --help lists is in its page, as a whole word.
for page in kova kova-file kova-unit kova-unitsim; do
    help=$("$root/usr/bin/$page" --help) || fail "$page --help failed"
    source=$(zcat "$root/usr/share/man/man1/$page.1.gz" | sed 's/\\-/-/g')
    options=$(grep -oE -- '--[a-z][a-z0-9-]*[a-z0-9]' <<<"$help" | sort -u)
    [ -n "$options" ] || fail "$page --help lists no long options"
    for option in $options; do
        grep -qE -- "(^|[^a-z0-9-])$option([^a-z0-9-]|\$)" <<<"$source" ||
            fail "$page --help lists $option, but $page(1) does not"
    done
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
expect_completion kova-unit "--report" kova-unit read --port COM1 -o a.cfg --r
expect_completion kova-unit "--with-passwords" kova-unit read --port COM1 -o a.cfg --report a.html --w
expect_completion kova-unit "" kova-unit write --port COM1 a.cfg --w
expect_completion kova-unit "--dry-run" kova-unit write --port COM1 a.cfg --d
expect_completion kova-unit "--force" kova-unit write --port COM1 a.cfg --f
expect_completion kova-unit "--verify" kova-unit write --port COM1 a.cfg --veri
expect_completion kova-unit "--backup" kova-unit write --port COM1 a.cfg --b
expect_completion kova-unit "--json" kova-unit write --port COM1 a.cfg --dry-run --j
expect_completion kova-unit "--json" kova-unit verify --port COM1 a.cfg --j
expect_completion kova-unit "" kova-unit identify --port COM1 --d
expect_completion kova-unit "" kova-unit read --port COM1 --j
expect_completion kova-file "check normalize diff report names get set export import coverage" kova-file ""
expect_completion kova-file "coverage" kova-file cov
expect_completion kova-file "--json --holidays --help --version" kova-file coverage -
expect_completion kova-unit "--coverage" kova-unit read --port COM1 -o a.cfg --c
expect_completion kova-file "get" kova-file g
expect_completion kova-file "--help" kova-file --he
expect_completion kova-file "--json" kova-file diff --j
expect_completion kova-file "-o --from --help --version" kova-file set a.cfg -
expect_completion kova-file "-o --with-passwords --help --version" kova-file report a.cfg -
expect_completion kova-file "-o --help --version" kova-file import a.json -
expect_completion kova-file "--with-passwords" kova-file names --w
expect_completion kova-file "--with-passwords" kova-file get a.cfg --w
expect_completion kova-file "--with-passwords" kova-file export --w
expect_completion kova-file "" kova-file check --w
expect_completion kova-file "" kova-file normalize --j
cd "$root"
touch unit-a.cfg unit-b.cfg
expect_completion kova-file "unit-a.cfg unit-b.cfg" kova-file diff unit-
expect_completion kova-file "unit-a.cfg unit-b.cfg" kova-file set unit-a.cfg -o new.cfg --from unit-
expect_completion kova-file "unit-a.cfg unit-b.cfg" kova-file report unit-a.cfg -o unit-
expect_completion kova-file "unit-a.cfg unit-b.cfg" kova-file import - -o unit-
expect_completion kova-file "unit-a.cfg unit-b.cfg" kova-file -o new.cfg set unit-
expect_completion kova-unit "unit-a.cfg unit-b.cfg" kova-unit write --port COM1 unit-
expect_completion kova-unit "unit-a.cfg unit-b.cfg" kova-unit write --port COM1 a.cfg --backup unit-
expect_completion kova-unit "unit-a.cfg unit-b.cfg" kova-unit read --port COM1 -o a.cfg --report unit-
[ -n "$(complete_words kova-unit kova-unit identify --port /dev/tty)" ] || fail "no /dev/tty* offered for --port"
# Parameter names for get and set, read from the file on the line by the tree's kova-file:
# escaped, or as they are inside an open quote; NAME= for set.
cp "$src/tests/files/fixtures/rich_3x.cfg" "unit 3.cfg"
expect_names() {   # expect_names "EXPECTED, ONE A LINE" WORD...
    local expected=$1 got
    shift
    got=$(PATH="$root/usr/bin:$PATH" complete_words kova-file "$@")
    [ "$got" = "$expected" ] || fail "kova-file $*: completed to '$got', expected '$expected'"
}
expect_names 'TAP\ PASSWORD\[1\]
TAP\ PASSWORD\[2\]
TAP\ PASSWORD\[3\]' kova-file get 'unit\ 3.cfg' 'TAP\ PAS'
expect_names 'PRINTER\ ENABLE=' kova-file set 'unit\ 3.cfg' -o out.cfg printer
expect_names 'TAP PASSWORD[2]=' kova-file set -o out.cfg '"unit 3.cfg"' 'MENU TIMEOUT=5' '"tap password[2'
expect_names 'PHONE\ NUMBER\[1\,2\]' kova-file get --with-passwords 'unit\ 3.cfg' 'SYSTEM\ NAME' 'PHONE\ NUMBER\[1,2'
expect_names '' kova-file get missing.cfg TAP
expect_completion kova-file "--help --version --with-passwords --all" kova-file names --
echo "install tree ok"
