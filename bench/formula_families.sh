#!/usr/bin/env bash
# formula_families.sh RELEASE_DIR WORK_DIR: per function family, the share of
# formulas (written without cached values) that Quadrell computes to the value
# LibreOffice and Gnumeric give, and the time per call.
set -euo pipefail
dir=$1
work=$2
convert=$dir/app/quadrell-convert
[ -x "$convert" ] || convert=$dir/app/convert/quadrell-convert
[ -x "$convert" ] || { echo "formula_families: no $convert" >&2; exit 1; }
/usr/bin/python3 "$(dirname "$0")/formula_families.py" "$(cd "$(dirname "$convert")" && pwd)/$(basename "$convert")" "$work/families"
