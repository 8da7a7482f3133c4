#!/usr/bin/env bash
# The binary-diff patcher against bsdiff/bspatch, and against the tools doing the same decoding work, on the
# same file pairs, all in one run, every tool timed as a process the same way:
#   - making a patch: ours (vorex-patch-maker --diff) against bsdiff: time and patch size (goal: size at most
#     1.2x bsdiff's);
#   - applying: ours by path and by stream against bspatch (goal: at least 5x faster), and against
#     `zstd -d --patch-from` decoding our very patch (goal: at most 1.1x its time), with `xdelta3 -d` applying its
#     own patch printed beside.
# Pairs: 16 MiB and 64 MiB of noise-like data, once with scattered edits and once with an insertion that shifts
# everything after it. Each timing is the median of paired runs (ours and the peer alternating), min-max
# beside; every output is compared with the new file (cmp) before its time counts.
#
# Run after scripts/build (BUILD_DIR picks the build folder, default build/):
#   bench/patch_vs_bsdiff.sh [--rounds N] [--sizes "16 64"]
# Needs bsdiff, xdelta3 and zstd (scripts/setup installs them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
apply="$build/bin/vorex-hdiffz-apply"
maker="$build/bin/vorex-patch-maker"
rounds=5
sizes="16 64"
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds=$2; shift 2 ;;
    --sizes) sizes=$2; shift 2 ;;
    *) echo "patch_vs_bsdiff: unknown argument $1" >&2; exit 2 ;;
  esac
done
for tool in "$apply" "$maker"; do
  [ -x "$tool" ] || { echo "patch_vs_bsdiff: $tool is missing: run scripts/build first" >&2; exit 1; }
done
for tool in bsdiff bspatch xdelta3 zstd python3; do
  command -v "$tool" >/dev/null || { echo "patch_vs_bsdiff: $tool is missing: run scripts/setup" >&2; exit 1; }
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/vorex-patch-bench-XXXXXX")
trap 'rm -rf "$tmp"' EXIT

# Seconds of wall time of one command (its output checked by the caller).
elapsed() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }'
}

div() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.6f", a / b }'; }

# median and min-max of the numbers on stdin
stats() { sort -g | awk '{v[NR]=$1} END {m=(NR%2)?v[(NR+1)/2]:(v[NR/2]+v[NR/2+1])/2; printf "%.3f (%.3f-%.3f)", m, v[1], v[NR]}'; }
median() { sort -g | awk '{v[NR]=$1} END {m=(NR%2)?v[(NR+1)/2]:(v[NR/2]+v[NR/2+1])/2; printf "%.4f", m}'; }

check() { # $1 output, $2 expected
  cmp -s "$1" "$2" || { echo "patch_vs_bsdiff: $1 differs from $2" >&2; exit 1; }
  rm -f "$1"
}

# Paired timing of two commands that write $out; prints "name_a median | name_b median | ratio a/b".
paired() { # $1 label, $2 expected file, $3 out, then "--" separated commands a and b
  local label=$1 expected=$2 out=$3; shift 3
  local a=() b=()
  while [ "$1" != "--" ]; do a+=("$1"); shift; done; shift
  b=("$@")
  local ta=() tb=()
  for ((i = 0; i < rounds; i++)); do
    ta+=("$(elapsed "${a[@]}")"); check "$out" "$expected"
    tb+=("$(elapsed "${b[@]}")"); check "$out" "$expected"
  done
  local ma mb
  ma=$(printf '%s\n' "${ta[@]}" | median); mb=$(printf '%s\n' "${tb[@]}" | median)
  printf '  %-44s %s s  vs  %s s   ratio %.3f\n' "$label" "$(printf '%s\n' "${ta[@]}" | stats)" \
    "$(printf '%s\n' "${tb[@]}" | stats)" "$(div "$ma" "$mb")"
}

echo "patch_vs_bsdiff: $rounds paired rounds per figure, medians (min-max) in seconds; ratio = ours / peer"
for mib in $sizes; do
  for kind in edits insertion; do
    old="$tmp/old" new="$tmp/new" out="$tmp/out"
    python3 - "$old" "$new" "$mib" "$kind" <<'PY'
import random, sys
old_path, new_path, mib, kind = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
rng = random.Random(mib * 7 + len(kind))
old = bytearray(rng.randbytes(mib << 20))
new = bytearray(old)
if kind == "edits":
    for _ in range(2000):  # scattered small edits
        at = rng.randrange(len(new) - 64)
        new[at:at + 16] = rng.randbytes(16)
else:
    at = len(new) // 3
    new[at:at] = rng.randbytes(4096)
open(old_path, "wb").write(old)
open(new_path, "wb").write(new)
PY
    echo "$mib MiB, $kind:"
    # Making the patches (once each, timed; bsdiff is the slow side).
    t_ours=$(elapsed "$maker" --diff "$old" "$new" "$tmp/ours.patch")
    t_bsdiff=$(elapsed bsdiff "$old" "$new" "$tmp/bs.patch")
    xdelta3 -e -f -s "$old" "$new" "$tmp/xd.patch" >/dev/null
    s_ours=$(stat -c %s "$tmp/ours.patch") s_bs=$(stat -c %s "$tmp/bs.patch") s_xd=$(stat -c %s "$tmp/xd.patch")
    printf '  make: ours %.3f s, bsdiff %.3f s; patch bytes: ours %d, bsdiff %d (ratio %.3f, goal <= 1.2), xdelta3 %d\n' \
      "$t_ours" "$t_bsdiff" "$s_ours" "$s_bs" "$(div "$s_ours" "$s_bs")" "$s_xd"
    zstd -q -t --memory=2048MB --patch-from="$old" "$tmp/ours.patch"
    paired "apply by path vs bspatch (goal <= 0.2)" "$new" "$out" \
      "$apply" name "$old" "$tmp/ours.patch" "$out" -- bspatch "$old" "$out" "$tmp/bs.patch"
    paired "apply by stream vs bspatch (goal <= 0.2)" "$new" "$out" \
      "$apply" stream "$old" "$tmp/ours.patch" "$out" -- bspatch "$old" "$out" "$tmp/bs.patch"
    paired "apply by path vs zstd -d (goal <= 1.1)" "$new" "$out" \
      "$apply" name "$old" "$tmp/ours.patch" "$out" -- \
      zstd -q -d -f --memory=2048MB --patch-from="$old" "$tmp/ours.patch" -o "$out"
    paired "apply by stream vs zstd -d (goal <= 1.1)" "$new" "$out" \
      "$apply" stream "$old" "$tmp/ours.patch" "$out" -- \
      zstd -q -d -f --memory=2048MB --patch-from="$old" "$tmp/ours.patch" -o "$out"
    paired "apply by path vs xdelta3 -d (its own patch)" "$new" "$out" \
      "$apply" name "$old" "$tmp/ours.patch" "$out" -- xdelta3 -d -f -s "$old" "$tmp/xd.patch" "$out"
    rm -f "$tmp"/*.patch
  done
done
