#!/usr/bin/env bash
# End to end: the HTML report of kova-file rendered by headless Chromium, for the sample
# configuration, a file without options and a 1.99 file: a PNG and a PDF on A4 and Letter
# (each section on pages of its own), no console errors, and the DOM holding the chain of a
# known alarm source in order; the sample's week strips read back pixel by pixel from a
# screenshot, a printed PDF and its grey rendering (tests/e2e/lib/strip_pixels.py), and its
# gaps in words in the printed text. Skipped (exit 77) only when chromium is not installed.
# Usage: report_browser.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?build dir}" && pwd)
src=$(cd "$(dirname "$0")/../.." && pwd)
kova_file="$build/kova-file"
[ -x "$kova_file" ] || { echo "no kova-file program in $build"; exit 1; }
if ! command -v chromium >/dev/null; then
    echo "SKIP: chromium is not installed (scripts/deps.sh installs it)"
    exit 77
fi
for tool in pdfinfo pdftotext pdftoppm python3; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool missing (poppler-utils, python3)"; exit 1; }
done
work=$(mktemp -d /tmp/kova-e2e-report-XXXXXX)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*"; exit 1; }

# chrome ARGS...: one headless Chromium run on a fresh profile; its log goes to $work/log.
chrome() {
    local profile
    profile=$(mktemp -d "$work/profile-XXXXXX")
    local flags=(--headless --disable-gpu --no-first-run --disable-background-networking
                 --disable-component-update --disable-sync "--user-data-dir=$profile"
                 --enable-logging=stderr --v=0)
    [ "$(id -u)" -ne 0 ] || flags+=(--no-sandbox)
    timeout 120 chromium "${flags[@]}" "$@" 2>"$work/log"
    rm -rf "$profile"
}

# Messages of the page's console; the browser's own chatter (D-Bus and the like) is not the page's.
console_errors() { grep -E 'CONSOLE|Uncaught|Failed to load resource' "$work/log" || true; }

# The check itself must see an error: a page that logs one is caught.
printf '<!DOCTYPE html><html><body><script>console.error("kova-probe-error")</script></body></html>' \
    >"$work/probe.html"
chrome --dump-dom "file://$work/probe.html" >/dev/null
console_errors | grep -q kova-probe-error || fail "the console check does not see a page's console error"

# The text of the chain table of source N in a dumped DOM, one table cell or heading a line.
chain_text() {
    tr -d '\n' <"$1" | grep -o "<table class=\"chain\" id=\"chain-$2\">.*" | sed 's#</table>.*##' |
        sed 's#</t[dh]>#\n#g; s#<[^>]*>##g; s#&amp;#\&#g; s#&quot;#"#g; s#&lt;#<#g; s#&gt;#>#g'
}

# expect_in_order FILE LINE...: each line is a whole line of FILE, below the one before.
expect_in_order() {
    local file=$1 at=0 line found
    shift
    for line in "$@"; do
        found=$(awk -v s="$line" -v after="$at" 'NR > after && $0 == s { print NR; exit }' "$file")
        [ -n "$found" ] || { echo "--- chain:"; cat "$file"; fail "\"$line\" not found after line $at"; }
        at=$found
    done
}

# check NAME FILE SOURCE LINE...: renders FILE's report and checks the chain of SOURCE.
check() {
    local name=$1 cfg=$2 source=$3
    shift 3
    local page="$work/$name.html"
    "$kova_file" report "$cfg" -o "$page" || fail "$name: kova-file report failed"

    chrome --dump-dom "file://$page" >"$work/$name.dom"
    [ -z "$(console_errors)" ] || fail "$name: console errors: $(console_errors)"
    grep -q "<table class=\"chain\" id=\"chain-$source\">" "$work/$name.dom" || fail "$name: no chain of source $source"
    chain_text "$work/$name.dom" "$source" >"$work/$name.chain"
    expect_in_order "$work/$name.chain" "$@"

    chrome --screenshot="$work/$name.png" --window-size=1024,1400 "file://$page"
    [ "$(head -c 8 "$work/$name.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$name: no PNG"
    [ "$(stat -c %s "$work/$name.png")" -gt 20000 ] || fail "$name: the PNG is (nearly) blank"

    # The page leaves the paper to the printer: one run on each size the page must fit.
    local size
    for size in A4 letter; do
        sed "s#</style>#@page{size:$size}</style>#" "$page" >"$work/$name-$size.html"
        chrome --no-pdf-header-footer --print-to-pdf="$work/$name-$size.pdf" "file://$work/$name-$size.html"
        [ -z "$(console_errors)" ] || fail "$name $size: console errors: $(console_errors)"
        pdfinfo "$work/$name-$size.pdf" >"$work/info"
        case $size in
        A4) grep -q 'Page size: .*(A4)' "$work/info" || fail "$name: not A4: $(grep 'Page size' "$work/info")" ;;
        letter) grep -q 'Page size: *612 x 792 pts (letter)' "$work/info" || fail "$name: not Letter: $(grep 'Page size' "$work/info")" ;;
        esac
        local pages
        pages=$(awk '/^Pages:/ { print $2 }' "$work/info")
        # Each section starts a page: the chain's heading opens a page of its own.
        local chain_page=0 p
        for ((p = 1; p <= pages; p++)); do
            pdftotext -f "$p" -l "$p" -layout "$work/$name-$size.pdf" "$work/page.txt"
            if head -n 3 "$work/page.txt" | grep -q "Alarm chain: who is called"; then
                chain_page=$p
                break
            fi
        done
        [ "$chain_page" -gt 1 ] || fail "$name $size: the alarm chain does not start a page of its own"
        # The chain's texts reach the printed pages.
        pdftotext -layout "$work/$name-$size.pdf" "$work/$name-$size.txt"
        grep -q "$(printf '%s' "$2" | sed 's/[][\.*^$]/\\&/g')" "$work/$name-$size.txt" ||
            fail "$name $size: \"$2\" not in the PDF text"
    done
    echo "ok: $name ($pages pages on Letter)"
}

# The sample configuration: digital input 2 (DOOR 2) starts lists 3 and 2.
check demo "$src/examples/demo_unit.cfg" 2 \
    "List A: 3 LIST 3 NIGHT - Mo Tu We Th Fr, holidays; 07:30 to 17:02; 2 FIRST ACKNOWLEDGE STOPS ALARM; 3 repeats" \
    "CALLEE 201" "RADIO" "CALLEE 203" "OVERDIAL" "9P1-555-867-0202, then overdial *9P5550002#" \
    "CALLEE 206" "capcode 1234505, function 1" \
    "CALLEE 207" "pager PAGER 206 via TAP terminal 1 (1-800-555-0101)" \
    "CALLEE 209" "PHONE" "9P1-555-867-0208" "voice 43 MESSAGE 43, 3 plays" \
    "CALLEE 215" \
    "List B: 2 LIST 2 NIGHT - Su Mo Tu We Th Fr, holidays; 07:30 to 17:01; 1 ALL MUST ACKNOWLEDGE; 2 repeats" \
    "CALLEE 101" "CALLEE 115"

# The week strips of DOOR 2 (source 2) and the panic key (source 0) as drawn by Chromium, on
# screen and printed: the gaps are hatched where the rule puts them, each list has its own
# shade, and the shades and the hatching stay apart in grey.
strip() { tr -d '\n' <"$work/demo.html" | grep -o "<svg class=\"week\" id=\"strip-$1\".*" | sed 's#</svg>.*#</svg>#'; }
{
    printf '<!DOCTYPE html><html><head><meta charset="utf-8"><style>html,body{margin:0;padding:0;background:#fff}'
    printf 'svg{display:block;width:804px;height:226px}@page{size:804px 452px;margin:0}</style></head><body>'
    strip 2
    strip 0
    printf '</body></html>'
} >"$work/strips.html"
grep -q 'id="strip-0"' "$work/strips.html" || fail "no strip of the panic key in the report"
chrome --screenshot="$work/strips.png" --window-size=804,452 --force-device-scale-factor=1 --hide-scrollbars \
    "file://$work/strips.html"
chrome --no-pdf-header-footer --print-to-pdf="$work/strips.pdf" "file://$work/strips.html"
[ -z "$(console_errors)" ] || fail "strips: console errors: $(console_errors)"
pdftoppm -r 96 -singlefile "$work/strips.pdf" "$work/strips-print"
pdftoppm -r 96 -gray -singlefile "$work/strips.pdf" "$work/strips-grey"
python3 "$src/tests/e2e/lib/strip_pixels.py" "$work/strips.png" "$work/strips-print.ppm" "$work/strips-grey.pgm" ||
    fail "the week strips are not drawn as the rule says"
# The printed report holds DOOR 2's gaps in words, and its first page lists the sources with a gap.
pdftotext -layout "$work/demo-A4.pdf" "$work/demo-words.txt"
for words in "Saturday 00:00–24:00" "Monday–Thursday 17:02–07:30 next day" "Holidays 17:02–24:00"; do
    grep -qF "$words" "$work/demo-words.txt" || fail "\"$words\" not in the printed report"
done
pdftotext -f 1 -l 1 -layout "$work/demo-A4.pdf" "$work/demo-page1.txt"
grep -q "When nobody is called" "$work/demo-page1.txt" || fail "the first page does not list the sources with a gap"
grep -q "Digital input 2: DOOR 2" "$work/demo-page1.txt" || fail "DOOR 2 is not on the first page"
echo "ok: week strips on screen and printed"

# No options: no digital or analog banks, no calendar, no paging text; counter 2's chain.
check no_options "$src/tests/files/fixtures/no_options_3x.cfg" 90 \
    "List A: 1 LIST 1 NIGHT - always (no calendar option); 0 NO ACKNOWLEDGE; 1 repeats" \
    "CALLEE 2" "PHONE" "9,1-555-867-0001" "voice 32 MESSAGE 32, 2 plays, siren" \
    "CALLEE 5" "9,1-555-867-0004, then overdial *9,5550090#" "CALLEE 9" "page" \
    "List B: 6 LIST 6 NIGHT - always (no calendar option); 1 ALL MUST ACKNOWLEDGE; 6 repeats" "CALLEE 501"

# A 1.99 unit: one TAP terminal, no alarm delay; the panic key's chain, whose list A is
# enabled on no day.
sed 's/^\(SYSTEM VERSION: *\)1\.50/\11.99/' "$src/tests/files/fixtures/rich_1x.cfg" >"$work/v199.cfg"
grep -q '^SYSTEM VERSION: *1\.99' "$work/v199.cfg" || fail "could not make the 1.99 file"
check v199 "$work/v199.cfg" 0 \
    "List A: 1 LIST 1 NIGHT - no weekday, not on holidays; 07:30 to 17:00; 0 NO ACKNOWLEDGE; 1 repeats enabled on no weekday: calls nobody on a working week" \
    "CALLEE 2" "9,1-555-867-0001" "CALLEE 9" "pager PAGER 8 via TAP terminal 1 (1-800-555-0101)" \
    "List C: 10 LIST 10 NIGHT - Su Mo Tu We Th Fr, holidays; 07:30 to 17:09; 1 ALL MUST ACKNOWLEDGE; 10 repeats" \
    "CALLEE 902"
echo "PASS"
