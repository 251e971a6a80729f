# Each program's --help and its manual page list the same options and the same command
# forms: the option names of the help's option lines against the tags of the page's
# OPTIONS section, both ways, and the commands of the help's usage lines against those of
# the page's SYNOPSIS. Nothing is listed here, so options added to both keep it passing.
#   bash help_man.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?build dir}" && pwd)
root=$(mktemp -d /tmp/kova-help-man-XXXXXX)
trap 'rm -rf "$root"' EXIT
fail=0
command -v man >/dev/null || { echo "man missing (scripts/deps.sh test installs man-db)"; exit 1; }
cmake --install "$build" --prefix "$root/usr" >/dev/null

# The option names that begin a line: "-q, --quiet", "--log LOG  write ...", "-o OUT the file"
# give -q --quiet, --log, -o. Words after the names that hold a capital (PORT, N=S,
# REPORT.html) are their arguments; the first other word ends the line's names.
option_names() {   # option_names INDENT < TEXT
    awk -v indent="$1" '
        substr($0, 1, indent) ~ /^ *$/ && substr($0, indent + 1, 1) == "-" {
            n = split(substr($0, indent + 1), w, /[ ,]+/)
            for (i = 1; i <= n; i++) {
                if (w[i] ~ /^--?[A-Za-z0-9]/) { sub(/[=\[].*/, "", w[i]); print w[i] }
                else if (w[i] ~ /[A-Z]/ || w[i] == "|") continue
                else break
            }
        }' | sort -u
}

# The words that follow the program's name on the lines of a usage or synopsis, or that
# start an indented usage line followed by --port, an argument or nothing.
command_words() {   # command_words PROGRAM < TEXT
    awk -v prog="$1" '
        {
            line = $0
            sub(/^usage: /, "", line)
            n = split(line, w, /[ ]+/)
            first = (w[1] == "") ? 2 : 1
            if (w[first] == prog && w[first + 1] ~ /^[a-z]+$/) print w[first + 1]
            else if (w[first] != prog && w[first] ~ /^[a-z]+$/ && first == 2 && (w[first + 1] ~ /^(--port|[A-Z[])/ || w[first + 1] == ""))
                print w[first]
        }' | sort -u
}

section() {   # section NAME < RENDERED PAGE: the lines of that section
    awk -v name="$1" '/^[A-Z][A-Z ]*$/ { in_section = ($0 == name); next } in_section'
}

for program in kova kova-file kova-unit kova-unitsim; do
    page=$(MANWIDTH=200 man -l "$root/usr/share/man/man1/$program.1.gz" 2>/dev/null)
    help=$("$root/usr/bin/$program" --help)
    from_help=$(option_names 2 <<<"$help")
    from_page=$(section OPTIONS <<<"$page" | option_names 7)
    [ -n "$from_help" ] || { echo "FAIL: $program --help has no option lines"; fail=1; }
    [ -n "$from_page" ] || { echo "FAIL: $program(1) has no options in OPTIONS"; fail=1; }
    only_help=$(comm -23 <(echo "$from_help") <(echo "$from_page"))
    only_page=$(comm -13 <(echo "$from_help") <(echo "$from_page"))
    [ -z "$only_help" ] || { echo "FAIL: $program --help lists, $program(1) OPTIONS does not:" $only_help; fail=1; }
    [ -z "$only_page" ] || { echo "FAIL: $program(1) OPTIONS lists, $program --help does not:" $only_page; fail=1; }

    usage=$(sed '/^$/q' <<<"$help"; awk '/^$/{blank++} blank == 1' <<<"$help")
    forms_help=$(command_words "$program" <<<"$usage")
    forms_page=$(section SYNOPSIS <<<"$page" | command_words "$program")
    [ "$forms_help" = "$forms_page" ] ||
        { echo "FAIL: $program commands: --help has" $forms_help "; $program(1) SYNOPSIS has" $forms_page; fail=1; }
    # The options of each command form in the synopsis are in the help as well.
    for option in $(section SYNOPSIS <<<"$page" | grep -oE -- '(^|[ [])--?[a-z][a-z0-9-]*' | tr -d ' [' | sort -u); do
        grep -qE -- "(^|[^a-z0-9-])$option([^a-z0-9-]|\$)" <<<"$help" ||
            { echo "FAIL: $program(1) SYNOPSIS has $option, $program --help does not"; fail=1; }
    done
    echo "$program: options" $from_help "; commands" ${forms_help:-none}
done
[ "$fail" -eq 0 ] && echo "help and manual pages agree"
exit "$fail"
