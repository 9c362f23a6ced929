#!/usr/bin/env bash
# The game in a window on a display without a GPU (Xvfb): the time from starting pixelkeep to
# its first drawn frame (the frame written to a file, against the moment of the start), and
# the memory a battle in that window holds (VmRSS after some seconds of play).
#   bench/render/windowed.sh [BUILD_DIR] [RUNS]      (defaults: build, 5)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
runs=${2:-5}
game=$build/apps/pixelkeep/pixelkeep
[[ -x $game ]] || { echo "build first: scripts/build $build" >&2; exit 1; }
if [[ -z ${PK_UNDER_XVFB:-} ]]; then
    command -v xvfb-run >/dev/null || { echo "needs xvfb-run (scripts/setup installs it)" >&2; exit 1; }
    PK_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 1080x1920x24" "$0" "$@"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export PIXELKEEP_DATA_DIR=$work/data SDL_AUDIODRIVER=dummy
# The first start makes the data folder; the runs measured start an existing one.
"$game" --frames 1 --screenshot "$work/first.png" >/dev/null 2>&1
times=()
for i in $(seq "$runs"); do
    rm -f "$work/first.png"
    start=$(date +%s.%N)
    "$game" --frames 1 --screenshot "$work/first.png" >/dev/null 2>&1
    drawn=$(stat -c %.9Y "$work/first.png")
    times+=("$(echo "($drawn - $start) * 1000" | bc)")
done
printf '%s\n' "${times[@]}" | sort -n | awk '{ v[NR] = $1 }
    END { printf "windowed launch to first frame, %d runs: median %.0f ms, best %.0f ms\n", NR, v[int((NR + 1) / 2)], v[1] }'
"$game" --scene InGame --stage 0 >/dev/null 2>&1 &
pid=$!
sleep 6
echo "windowed battle after 6 s: $(awk '/VmRSS/ { printf "%.0f MB", $2 / 1024 }' /proc/$pid/status) resident"
kill $pid
wait $pid 2>/dev/null || true
