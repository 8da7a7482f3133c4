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
#   bench/patch_vs_bsdiff.sh [--rounds N] [--sizes "16 64"] [--large-mib N]
# A last pair above 128 MiB (default 160 MiB, 0 skips it; bsdiff would need 17 times its size in memory) is
# applied by both entries and by `zstd -d`, whose window limit it exceeds.
# Memory: the peak resident size of one apply by each entry (a fresh process's VmHWM) is printed for every pair
# against the bound, 64 MiB plus the old file; first, patches of a few dozen KB claiming 1 GiB and 4 GiB over
# many blocks (blocks that can produce nothing, and blocks whose sequences do not decode) must be refused
# within the same bound, leaving no output.
# Needs bsdiff, xdelta3 and zstd (scripts/setup installs them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
apply="$build/bin/vorex-hdiffz-apply"
maker="$build/bin/vorex-patch-maker"
rounds=15
large=160
sizes="16 64"
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds=$2; shift 2 ;;
    --sizes) sizes=$2; shift 2 ;;
    --large-mib) large=$2; shift 2 ;;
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

# "wall cpu" seconds of one command (cpu: user plus system time of the command and its children).
measure() {
  local TIMEFORMAT='%R %U %S' line
  line=$({ time "$@" >/dev/null 2>&1; } 2>&1)
  awk -v l="$line" 'BEGIN { split(l, f, " "); printf "%.6f %.6f", f[1], f[2] + f[3] }'
}
elapsed() { measure "$@" | cut -d' ' -f1; }

div() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.6f", a / b }'; }

# median and min-max of the numbers on stdin
stats() { sort -g | awk '{v[NR]=$1} END {m=(NR%2)?v[(NR+1)/2]:(v[NR/2]+v[NR/2+1])/2; printf "%.3f (%.3f-%.3f)", m, v[1], v[NR]}'; }
median() { sort -g | awk '{v[NR]=$1} END {m=(NR%2)?v[(NR+1)/2]:(v[NR/2]+v[NR/2+1])/2; printf "%.4f", m}'; }
# median, min-max and 90th percentile (nearest rank) of the numbers on stdin
spread() { sort -g | awk '{v[NR]=$1} END {m=(NR%2)?v[(NR+1)/2]:(v[NR/2]+v[NR/2+1])/2; r=int((NR*9+9)/10);
  printf "%.3f (%.3f-%.3f, p90 %.3f)", m, v[1], v[NR], v[r]}'; }

check() { # $1 output, $2 expected
  cmp -s "$1" "$2" || { echo "patch_vs_bsdiff: $1 differs from $2" >&2; exit 1; }
  rm -f "$1"
}

# Paired timing of two commands that write $out: wall medians (min-max) and their ratio, then the ratio of the
# median CPU times (the figure that a loaded machine disturbs least).
paired() { # $1 label, $2 expected file, $3 out, then "--" separated commands a and b
  local label=$1 expected=$2 out=$3; shift 3
  local a=() b=()
  while [ "$1" != "--" ]; do a+=("$1"); shift; done; shift
  b=("$@")
  local wa=() wb=() ca=() cb=() w c
  for ((i = 0; i < rounds; i++)); do
    read -r w c <<<"$(measure "${a[@]}")"; wa+=("$w"); ca+=("$c"); check "$out" "$expected"
    read -r w c <<<"$(measure "${b[@]}")"; wb+=("$w"); cb+=("$c"); check "$out" "$expected"
  done
  local mca mcb ratios=()
  mca=$(printf '%s\n' "${ca[@]}" | median); mcb=$(printf '%s\n' "${cb[@]}" | median)
  for ((i = 0; i < rounds; i++)); do ratios+=("$(div "${wa[$i]}" "${wb[$i]}")"); done
  printf '  %-44s %s s vs %s s\n    wall ratio per pair %s | cpu %.3f vs %.3f s  ratio %.3f\n' "$label" \
    "$(printf '%s\n' "${wa[@]}" | stats)" "$(printf '%s\n' "${wb[@]}" | stats)" \
    "$(printf '%s\n' "${ratios[@]}" | spread)" "$mca" "$mcb" "$(div "$mca" "$mcb")"
}

make_pair() { # $1 old, $2 new, $3 MiB, $4 edits|insertion
  python3 - "$1" "$2" "$3" "$4" <<'PY'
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
}

# The peak resident size of one apply (a fresh process) against the bound, 64 MiB plus the old file; the result
# must match the pattern given, and the output be the new file (success) or absent (failure).
peak_row() { # $1 label, $2 name|stream, $3 old, $4 patch, $5 out, $6 result pattern
  local result kib bound
  read -r result kib <<<"$("$apply" --peak "$2" "$3" "$4" "$5" 2>/dev/null || true)"
  bound=$((64 * 1024 + $(stat -c %s "$3") / 1024))
  printf '  peak resident %-46s %8.1f MiB (bound %.1f MiB: %s), result %s\n' "$1" "$(div "$kib" 1024)" \
    "$(div "$bound" 1024)" "$([ "$kib" -lt "$bound" ] && echo within || echo ABOVE)" "$result"
  [[ $result =~ ^($6)$ ]] || { echo "patch_vs_bsdiff: $1 gave result $result" >&2; exit 1; }
  if [ "$result" = 0 ]; then check "$5" "$new"; elif [ -e "$5" ]; then
    echo "patch_vs_bsdiff: $1 left its output" >&2; exit 1
  fi
}

peak_rows() { # the current pair ($old, $new, $out) by both entries
  peak_row "of an apply by path" name "$old" "$tmp/ours.patch" "$out" 0
  peak_row "of an apply by stream" stream "$old" "$tmp/ours.patch" "$out" 0
}

# A frame declaring $2 GiB over one compressed block per 128 KiB, each empty or holding one undecodable sequence.
claim_patch() { # $1 file, $2 GiB, $3 empty|undecodable
  python3 - "$@" <<'PY'
import struct, sys
path, gib, kind = sys.argv[1], int(sys.argv[2]), sys.argv[3]
size = gib << 30
body = b"" if kind == "empty" else bytes([0, 1, 0, 0])
blocks = size >> 17
out = bytearray(b"\x28\xb5\x2f\xfd\xe4") + struct.pack("<Q", size)
for i in range(blocks):
    out += ((len(body) << 3) | (2 << 1) | (i == blocks - 1)).to_bytes(3, "little") + body
out += b"\xef\xbe\xad\xde"
open(path, "wb").write(out)
PY
}

# The compressor's command reads only the one-frame form of our patches: the decoding comparisons use that
# form, made apart when the maker wrote a segmented patch.
one_frame() { # $1 old, $2 new, $3 the maker's patch, $4 the one-frame form
  if [ "$(head -c 4 "$3")" = VXDS ]; then "$maker" --frame --diff "$1" "$2" "$4"; else cp "$3" "$4"; fi
}

# Both entries against `zstd -d` decoding the one-frame form of the current pair ($old, $new, $out).
against_zstd() {
  local how
  for how in name stream; do
    paired "apply by ${how/name/path} vs zstd -d (one-frame form, goal <= 1.1)" "$new" "$out" \
      "$apply" "$how" "$old" "$tmp/ours.frame" "$out" -- \
      zstd -q -d -f --memory=2048MB --patch-from="$old" "$tmp/ours.frame" -o "$out"
  done
}

echo "patch_vs_bsdiff: $rounds paired rounds per figure, wall medians (min-max) and CPU medians in seconds;"
echo "  ratio = ours / peer, taken inside each pair: median (min-max, p90); load average at the start:" \
  "$(cut -d' ' -f1-3 /proc/loadavg)"
echo "claims a patch cannot produce (old file 64 KiB; results: 4 a frame the check refuses, 6 a decode failure," \
  "24 less free disk than claimed):"
old="$tmp/old" new="$tmp/new" out="$tmp/out"
head -c 65536 /dev/urandom >"$old"
for gib in 1 4; do
  for kind in empty undecodable; do
    claim_patch "$tmp/claim.patch" "$gib" "$kind"
    for how in name stream; do
      peak_row "$gib GiB in $(stat -c %s "$tmp/claim.patch") B, $kind blocks, $how" "$how" "$old" "$tmp/claim.patch" \
        "$out" "$([ "$kind" = empty ] && echo 4 || echo '6|24')"
    done
  done
done
rm -f "$tmp/claim.patch"
for mib in $sizes; do
  for kind in edits insertion; do
    old="$tmp/old" new="$tmp/new" out="$tmp/out"
    make_pair "$old" "$new" "$mib" "$kind"
    echo "$mib MiB, $kind:"
    # Making the patches (once each, timed; bsdiff is the slow side).
    t_ours=$(elapsed "$maker" --diff "$old" "$new" "$tmp/ours.patch")
    one_frame "$old" "$new" "$tmp/ours.patch" "$tmp/ours.frame"
    t_bsdiff=$(elapsed bsdiff "$old" "$new" "$tmp/bs.patch")
    xdelta3 -e -f -s "$old" "$new" "$tmp/xd.patch" >/dev/null
    s_ours=$(stat -c %s "$tmp/ours.patch") s_bs=$(stat -c %s "$tmp/bs.patch") s_xd=$(stat -c %s "$tmp/xd.patch")
    printf '  make: ours %.3f s, bsdiff %.3f s; patch bytes: ours %d, bsdiff %d (ratio %.3f, goal <= 1.2), xdelta3 %d\n' \
      "$t_ours" "$t_bsdiff" "$s_ours" "$s_bs" "$(div "$s_ours" "$s_bs")" "$s_xd"
    zstd -q -t --memory=2048MB --patch-from="$old" "$tmp/ours.frame"
    paired "apply by path vs bspatch (goal <= 0.2)" "$new" "$out" \
      "$apply" name "$old" "$tmp/ours.patch" "$out" -- bspatch "$old" "$out" "$tmp/bs.patch"
    paired "apply by stream vs bspatch (goal <= 0.2)" "$new" "$out" \
      "$apply" stream "$old" "$tmp/ours.patch" "$out" -- bspatch "$old" "$out" "$tmp/bs.patch"
    against_zstd
    paired "apply by path vs xdelta3 -d (its own patch)" "$new" "$out" \
      "$apply" name "$old" "$tmp/ours.patch" "$out" -- xdelta3 -d -f -s "$old" "$tmp/xd.patch" "$out"
    peak_rows
    rm -f "$tmp"/*.patch "$tmp"/*.frame
  done
done

if [ "$large" -gt 0 ]; then
  old="$tmp/old" new="$tmp/new" out="$tmp/out"
  make_pair "$old" "$new" "$large" insertion
  echo "$large MiB, insertion (above the decoder's default window):"
  t_ours=$(elapsed "$maker" --diff "$old" "$new" "$tmp/ours.patch")
  printf '  make: ours %.3f s, patch bytes %d\n' "$t_ours" "$(stat -c %s "$tmp/ours.patch")"
  one_frame "$old" "$new" "$tmp/ours.patch" "$tmp/ours.frame"
  zstd -q -t --memory=2048MB --patch-from="$old" "$tmp/ours.frame"
  against_zstd
  peak_rows
fi
