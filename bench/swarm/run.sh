#!/usr/bin/env bash
# Our stress battle against the same swarm on bare Box2D (bare_box2d_swarm.cpp): the real-time
# factor (battle seconds per wall second) of each at 1,000, 2,000 and 5,000 units alive (half
# on each side), side by side. The two run interleaved and each figure is the best of RUNS, so
# a busy machine hurts both alike.
# Usage: bench/swarm/run.sh [BUILD_DIR] [SECONDS] [RUNS]   (defaults: build, 60, 3)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
seconds=${2:-60}
runs=${3:-3}
cmake --build "$build" --target pixelkeep-sim bare_box2d_swarm >/dev/null
sim=$build/apps/sim/pixelkeep-sim
bare=$build/bench/swarm/bare_box2d_swarm

speedup() { python3 -c 'import json, sys; print(json.loads(sys.stdin.readline())["speedup"])'; }
best() { printf '%s\n' "$@" | sort -g | tail -1; }

printf '%-12s %12s %12s %12s\n' "units alive" "ours" "bare Box2D" "ours / bare"
for alive in 1000 2000 5000; do
    side=$((alive / 2))
    ours=() theirs=()
    for run in $(seq "$runs"); do
        ours+=("$("$sim" --stress --seed "$run" --stress-units "$side" --stress-seconds "$seconds" \
                   --content content | speedup)")
        theirs+=("$("$bare" --units-per-side "$side" --seconds "$seconds" --seed "$run" \
                     --content content | speedup)")
    done
    o=$(best "${ours[@]}") b=$(best "${theirs[@]}")
    printf '%-12s %11.2fx %11.2fx %12.2f\n' "$alive" "$o" "$b" "$(echo "$o / $b" | bc -l)"
done
