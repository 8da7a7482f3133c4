#!/usr/bin/env bash
# The two queue comparisons (CircularQueueBench, MainThreadTaskBench) at the machine's own load, then with busy
# processes added, then at its own load again, so one run shows whether a ratio holds under load. The busy
# processes are shell loops this script starts, and stops by their ids when it ends (also on Ctrl-C).
#
# Run after scripts/build (this script builds nothing; BUILD_DIR picks the build folder, default build/):
#   bench/queues_under_load.sh              # 21 pairs per comparison, as many busy processes as CPUs
#   PAIRS=31 BUSY=16 bench/queues_under_load.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${BUILD_DIR:-$root/build}/bin
pairs=${PAIRS:-21}
busy=${BUSY:-$(nproc)}

busyPids=()
stopBusy() {
    if ((${#busyPids[@]})); then
        kill "${busyPids[@]}" 2>/dev/null || true
        wait "${busyPids[@]}" 2>/dev/null || true
    fi
    busyPids=()
}
trap stopBusy EXIT

runAll() {
    echo "### $1 (load average $(cut -d' ' -f1-3 /proc/loadavg))"
    for program in CircularQueueBench MainThreadTaskBench; do
        VOREX_BENCH_PAIRS=$pairs "$bin/$program" 2>/dev/null | sed -n '/^[a-z0-9].*:$/,$p'
    done
}

runAll "own load"
for ((i = 0; i < busy; ++i)); do
    bash -c 'while :; do :; done' &
    busyPids+=($!)
done
runAll "own load + $busy busy processes"
stopBusy
runAll "own load again"
