#!/usr/bin/env bash
# compare_formulas.sh RELEASE_DIR WORKLOAD_DIR: whole-process time of
# quadrell-convert computing the lookup and criteria workbooks into CSV,
# against Gnumeric's ssconvert and LibreOffice in the same run (each where
# installed). Targets: lookups at most half of ssconvert's time, criteria at
# most a quarter of LibreOffice's.
set -euo pipefail
dir=$1
work=$2
convert=$dir/app/quadrell-convert
[ -x "$convert" ] || convert=$dir/app/convert/quadrell-convert
[ -x "$convert" ] || { echo "compare_formulas: no $convert" >&2; exit 1; }
/usr/bin/python3 "$(dirname "$0")/gen_formula_workloads.py" "$work"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# seconds of one whole process (user + system), printed with a label
timed() {
  local label=$1
  shift
  /usr/bin/time -f "%U %S %e %M" -o "$out/time" "$@" >/dev/null 2>&1 || true
  read -r user system wall kb < "$out/time"
  local cpu
  cpu=$(awk "BEGIN{printf \"%.2f\", $user + $system}")
  echo "$label: ${cpu} s CPU, ${wall} s wall, $((kb / 1024)) MB peak" >&2
  echo "$cpu"
}

status=0
for book in lookup criteria; do
  ours=$(timed "quadrell-convert $book.xlsx" "$convert" "$work/$book.xlsx" "$out/$book.csv")
  errors=$(grep -c '#VALUE!' "$out/$book.csv" || true)
  echo "$book.xlsx: $(grep -c '#N/A' "$out/$book.csv" || true) cells #N/A, $errors cells #VALUE!"
  if [ "$book" = lookup ] && command -v ssconvert >/dev/null; then
    theirs=$(timed "ssconvert $book.xlsx" ssconvert "$work/$book.xlsx" "$out/$book-gnumeric.csv")
    echo "$book.xlsx: quadrell ${ours} s, ssconvert ${theirs} s (target at most half)"
    awk "BEGIN{exit !($ours <= $theirs / 2)}" || { echo "compare_formulas: $book over its target" >&2; status=1; }
  fi
  if [ "$book" = criteria ] && command -v soffice >/dev/null; then
    theirs=$(timed "soffice $book.xlsx" soffice --headless --convert-to csv --outdir "$out/lo" "$work/$book.xlsx")
    echo "$book.xlsx: quadrell ${ours} s, LibreOffice ${theirs} s (target at most a quarter)"
    awk "BEGIN{exit !($ours <= $theirs / 4)}" || { echo "compare_formulas: $book over its target" >&2; status=1; }
  fi
done
exit $status
