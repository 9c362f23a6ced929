#!/usr/bin/env bash
# The campaign curve: a new player's whole career, played by pixelkeep-sim --campaign with the
# real game (battles, payouts, spending), for a few careers at once. Prints, per career, the
# battle that first cleared each stage and the battles each stage took, then the balance
# checks. Usage: bench/campaign/run.sh [BUILD_DIR] [SEEDS] (default: build, "1 2 3 4")
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
seeds=${2:-1 2 3 4}
sim=$build/apps/sim/pixelkeep-sim
[[ -x $sim ]] || { echo "build first: scripts/build $build" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for seed in $seeds; do
    "$sim" --campaign --seed "$seed" --battles 300 >"$work/$seed.jsonl" &
done
wait
for seed in $seeds; do
    python3 - "$seed" "$work/$seed.jsonl" <<'PY'
import json, sys
seed, path = sys.argv[1], sys.argv[2]
summary = json.loads(open(path).read().splitlines()[-1])
stages = summary["stages"]
print(f"career {seed}: {summary['battles']} battles, {summary['playSeconds'] / 3600:.1f} h of battle at 1x, "
      f"{summary['levelUps']} level-ups, {summary['upgrades']} upgrades, {summary['boxes']} boxes, "
      f"{summary['goldPackages']} gold packages, longest stall {summary['longestStall']}")
print("  first clear at battle:", " ".join(f"{s['stage']}:{s['firstClearBattle']}" for s in stages))
print("  battles per stage:    ", " ".join(f"{s['stage']}:{s['battlesOnStage']}" for s in stages))
print("  hours until clear:    ", " ".join(f"{s['stage']}:{s['playSeconds'] / 3600:.1f}" for s in stages))
gold, crystals = summary["goldOverTime"], summary["crystalsOverTime"]
step = max(1, len(gold) // 10)
print("  gold held every", step, "battles:", gold[::step])
print("  crystals held every", step, "battles:", crystals[::step])
print("  checks:", summary["curve"])
PY
done
