# What the browser test and the browser benchmark both need to drive the page; sourced by
# them from the checkout's root.

# puppeteer-core from the npm registry into .web-test/, outside git, once. $1 names the caller
# in messages.
fetch_puppeteer() {
  [[ -f .web-test/node_modules/puppeteer-core/package.json ]] && return 0
  if ! command -v npm >/dev/null 2>&1; then
    echo "$1: npm is needed to fetch puppeteer-core" >&2
    return 1
  fi
  echo "$1: fetching puppeteer-core with npm into .web-test/"
  timeout 300 npm install --silent --no-audit --no-fund --prefix .web-test puppeteer-core@26.3.0
}

# Starts the page's server, COMMAND..., on a free loopback port, its output in LOG, and waits
# for the address it says in its first line: page_server is its process id and page_url the
# address (ending in /). Fails with the log when no address comes.
#   start_page_server LOG COMMAND...
start_page_server() {
  local log=$1
  shift
  "$@" >"$log" 2>&1 &
  page_server=$!
  page_url=""
  for _ in $(seq 100); do
    page_url=$(grep -o 'http://127\.0\.0\.1:[0-9]*/\?' "$log" | head -n 1 || true)
    [[ -n "$page_url" ]] && break
    kill -0 "$page_server" 2>/dev/null || break
    sleep 0.1
  done
  if [[ -z "$page_url" ]]; then
    echo "the page's server did not start:" >&2
    cat "$log" >&2
    return 1
  fi
  [[ $page_url == */ ]] || page_url=$page_url/
}
