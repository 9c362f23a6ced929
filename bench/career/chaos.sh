#!/usr/bin/env bash
# The chaos career at length: whole careers on the embedded backend and on a pixelkeep-server
# over PostgreSQL behind a relay that loses requests and answers, the server killed and started
# again at random moments, the game quit and started again at random frames; after each career
# the backend's books are checked against what was played (see
# tests/career/chaos_career_test.cpp). Prints one line per career and, per backend, the
# battles, the faults injected and the mismatches (which must be 0).
# Usage: bench/career/chaos.sh [BUILD_DIR] [CAREERS] [BATTLES] [SEED]
#   (default: build, 10 careers of 100 battles on each backend: 2,000 battles)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
test=$build/tests/career/test_chaos_career
[[ -x $test ]] || { echo "build first: scripts/build $build" >&2; exit 1; }
export PIXELKEEP_CHAOS_CAREERS=${2:-10} PIXELKEEP_CHAOS_BATTLES=${3:-100}
[[ -n ${4:-} ]] && export PIXELKEEP_CHAOS_SEED=$4
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy

source scripts/postgres.sh
export XDG_DATA_HOME=$(mktemp -d)
trap 'pg_stop; rm -rf "$XDG_DATA_HOME"' EXIT
pg_start

"$test" 2>&1 | grep -E '^(chaos|career) |FAILED|Failure'
