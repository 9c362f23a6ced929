#!/usr/bin/env bash
# The browser version's figures (bench/web/browser_bench.js) and its transfer size gzipped.
#   bench/web/run.sh [BUILD-DIR]     default build-web; built first (scripts/web/build)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
dir=${1:-build-web}
scripts/web/build "$dir" >/dev/null
source scripts/web/page-driving.sh
fetch_puppeteer "browser bench"

echo "transfer size (gzip -9):"
total=0
for f in index.html text-input.js pixelkeep.js pixelkeep.wasm pixelkeep.data; do
  raw=$(stat -c %s "$dir/web/$f")
  packed=$(gzip -9 -c "$dir/web/$f" | wc -c)
  total=$((total + packed))
  printf '  %-16s %9d bytes, %9d gzipped\n' "$f" "$raw" "$packed"
done
printf '  %-16s %9s        %9d gzipped (%.2f MB)\n' "all" "" "$total" "$(echo "$total / 1048576" | bc -l)"

work=$(mktemp -d)
page_server=""
trap '[[ -z "$page_server" ]] || kill "$page_server" 2>/dev/null || true; rm -rf "$work"' EXIT
start_page_server "$work/server.log" python3 -u scripts/web/serve.py "$dir/web" --port 0
node bench/web/browser_bench.js --page "$page_url" --profile "$work/profile" \
  --puppeteer "$root/.web-test/node_modules" --chromium "${PIXELKEEP_CHROMIUM:-chromium}"
