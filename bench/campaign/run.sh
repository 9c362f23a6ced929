#!/usr/bin/env bash
# The campaign curve: new players' whole careers, played by pixelkeep-sim --campaign with the
# real game (battles, payouts, spending), many at once. A single career is noisy (a stage can
# take 1 or 30 battles depending on the draws), so the balance targets are judged on the mean
# over all careers. Prints one line per career, the mean and median battles per stage, and the
# checks.
# Usage: bench/campaign/run.sh [BUILD_DIR] [CAREERS] [JOBS] (default: build, 40, nproc)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
careers=${2:-40}
jobs=${3:-$(nproc)}
sim=$build/apps/sim/pixelkeep-sim
[[ -x $sim ]] || { echo "build first: scripts/build $build" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seq 1 "$careers" | xargs -P "$jobs" -I{} sh -c \
    '"$0" --campaign --seed "$1" --battles 300 >"$2/$1.jsonl"' "$sim" {} "$work"

python3 - "$work" "$careers" <<'PY'
import json, statistics, sys
work, careers = sys.argv[1], int(sys.argv[2])
summaries = [json.loads(open(f"{work}/{seed}.jsonl").read().splitlines()[-1])
             for seed in range(1, careers + 1)]
per_stage = {}
for seed, s in enumerate(summaries, 1):
    stages = s["stages"]
    print(f"career {seed:3d}: battles per stage " +
          " ".join(f"{x['battlesOnStage']:3d}" for x in stages) +
          f" | last stage first cleared at battle {stages[-1]['firstClearBattle'] if stages else '-'},"
          f" {s['playSeconds'] / 3600:.1f} h at 1x, {s['levelUps']} level-ups, {s['upgrades']} upgrades,"
          f" {s['boxes']} boxes, {s['goldPackages']} gold packages, longest stall {s['longestStall']}")
    for x in stages:
        per_stage.setdefault(x["stage"], []).append(x["battlesOnStage"])
count = len(per_stage)
means = [statistics.mean(per_stage[k]) for k in range(count)]
print("stage                 " + " ".join(f"{k:5d}" for k in range(count)))
print("mean battles          " + " ".join(f"{m:5.1f}" for m in means))
print("median battles        " + " ".join(f"{statistics.median(per_stage[k]):5.1f}" for k in range(count)))
print("mean first clear      " + " ".join(f"{sum(means[:k + 1]):5.1f}" for k in range(count)))
lasts = [s["stages"][-1]["firstClearBattle"] for s in summaries if len(s["stages"]) == count]
hours = [s["playSeconds"] / 3600 for s in summaries]
print(f"last stage first cleared after {min(lasts)}-{max(lasts)} battles (median {statistics.median(lasts)}),"
      f" {min(hours):.1f}-{max(hours):.1f} h of battle at 1x")
# Each career's summary judges itself on three targets; the rising curve is judged on the mean.
every = lambda check: all(s["curve"][check] for s in summaries)
checks = {
    "every career clears stage 0 in its first battle": every("firstStageInFirstBattle"),
    "each later stage needs more battles than the one before (mean)":
        all(means[k] > means[k - 1] for k in range(1, count)),
    "no career goes 15 battles without a clear, a level-up or an upgrade": every("noStallOf15"),
    "every career clears the last stage first after 40 to 150 battles":
        every("lastStageWithin40To150"),
}
for name, ok in checks.items():
    print(f"{'ok  ' if ok else 'FAIL'} {name}")
sys.exit(0 if all(checks.values()) else 1)
PY
