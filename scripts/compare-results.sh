#!/usr/bin/env bash
# Every recorded line through `calculate_lines --full` of two builds, in every
# number set, numeral system, angle unit and display setting, compared byte for
# byte: the proof that a change keeps every result (or the list of the lines
# whose results it changes, to be checked one by one).
# Usage: scripts/compare-results.sh OLD_CALCULATE_LINES NEW_CALCULATE_LINES [OUT_FOLDER]
# Each setting whose outputs differ is named with a count of differing lines;
# OUT_FOLDER (default: a temporary one, removed) keeps the outputs and a
# side-by-side file per differing setting (input line, old output, new output).
# Exit status 0 when every output is the same, 1 otherwise.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 OLD_CALCULATE_LINES NEW_CALCULATE_LINES [OUT_FOLDER]" >&2; exit 2; }
old=$(realpath "$1")
new=$(realpath "$2")
cd "$(dirname "$0")/.."
if [ $# -ge 3 ]; then
  out=$3
  mkdir -p "$out"
else
  out=$(mktemp -d)
  trap 'rm -rf "$out"' EXIT
fi

python3 scripts/recorded-lines.py > "$out/lines"
cat bench/data/mixed-20000.txt >> "$out/lines"

common=(--var x=2 --var y=-3.5 --var ab=4 --var e1=7
        --const '$pi=3.14159265358979' --const '$e=2.71828182845905' --const '$c=299792458')
settings=(
  ""
  "--radians"
  "--grads"
  "--decimals 0"
  "--decimals 15"
  "--scientific"
  "--base 2"
  "--base 8"
  "--base 16"
  "--base 16 --decimals 0"
  "--fractions"
  "--fractions --base 16"
  "--complex"
  "--complex --radians"
  "--complex --base 16"
  "--modulo 7"
  "--modulo 13"
  "--modulo 97"
  "--modulo 251"
  "--modulo 7 --base 2"
)

status=0
for setting in "${settings[@]}"; do
  name=$(echo "default $setting" | tr -c 'A-Za-z0-9\n' '_' | tr -s '_')
  # shellcheck disable=SC2086
  "$old" $setting "${common[@]}" --full < "$out/lines" > "$out/$name.old"
  # shellcheck disable=SC2086
  "$new" $setting "${common[@]}" --full < "$out/lines" > "$out/$name.new"
  if cmp -s "$out/$name.old" "$out/$name.new"; then
    printf '%-40s same (%s lines)\n' "${setting:-default}" "$(wc -l < "$out/$name.new")"
  else
    status=1
    # The last lines are the variables list, past the input's lines.
    paste -d '\n' "$out/lines" "$out/$name.old" "$out/$name.new" \
      | awk 'NR % 3 == 1 { line = $0 } NR % 3 == 2 { a = $0 } NR % 3 == 0 && a != $0 { print "line: " line; print "old:  " a; print "new:  " $0; print "" }' \
      > "$out/$name.diff"
    printf '%-40s DIFFERS in %s lines (%s)\n' "${setting:-default}" "$(grep -c '^line: ' "$out/$name.diff")" "$out/$name.diff"
  fi
done
exit $status
