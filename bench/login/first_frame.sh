#!/usr/bin/env bash
# Time from starting pixelkeep to its first drawn login frame: the program is started with a
# one-frame headless run that writes that frame to a file, and the file's time is taken against
# the moment of the start. The first run is a fresh installation (new data folder: the backend
# file and the art are made); the others start an existing one.
#   bench/login/first_frame.sh [BUILD_DIR] [RUNS]      (defaults: build, 10)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
runs=${2:-10}
game=$build/apps/pixelkeep/pixelkeep
[[ -x $game ]] || { echo "build first: scripts/build $build" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export PIXELKEEP_DATA_DIR=$work/data SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

times=()
for i in $(seq "$runs"); do
    rm -f "$work/first.png"
    start=$(date +%s.%N)
    "$game" --headless --frames 1 --screenshot "$work/first.png" >/dev/null 2>&1
    drawn=$(stat -c %.9Y "$work/first.png")
    ms=$(echo "($drawn - $start) * 1000" | bc)
    times+=("$ms")
    [[ $i == 1 ]] && printf 'fresh installation: %.0f ms\n' "$ms"
done
printf '%s\n' "${times[@]:1}" | sort -n | awk '
    { v[NR] = $1 }
    END { if (NR) printf "existing installation, %d runs: median %.0f ms, max %.0f ms\n", NR, v[int((NR + 1) / 2)], v[NR] }'
