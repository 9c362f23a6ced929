#!/usr/bin/env bash
# Makes Debian's source packages reachable for apt-get source: for every binary archive apt
# already uses, the same archive's deb-src entry, in a file of our own. Leaves apt alone when
# source entries exist already. Safe to run again.
set -euo pipefail

ours=/etc/apt/sources.list.d/pixelkeep-deb-src.sources
have_sources() {
    apt-get indextargets --format '$(CREATED_BY)' 2>/dev/null | grep -qx Sources
}
if have_sources; then
    exit 0
fi

if [[ $(id -u) -eq 0 ]]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
else
    echo "deb-src: apt has no source entries and there is no sudo to add them" >&2
    exit 1
fi

entries=$(mktemp)
trap 'rm -f "$entries"' EXIT
# deb822 files: each stanza whose Types has deb becomes a deb-src stanza with the same fields.
for file in /etc/apt/sources.list.d/*.sources; do
    [[ -f "$file" && "$file" != "$ours" ]] || continue
    awk '
        function flush() {
            if (stanza != "" && isdeb && enabled) printf "Types: deb-src\n%s\n", stanza
            stanza = ""; isdeb = 0; enabled = 1
        }
        BEGIN { enabled = 1 }
        /^[ \t]*#/ { next }
        /^[ \t]*$/ { flush(); next }
        /^Types:/ { for (i = 2; i <= NF; i++) if ($i == "deb") isdeb = 1; next }
        /^Enabled:[ \t]*no/ { enabled = 0 }
        { stanza = stanza (stanza == "" ? "" : "\n") $0 }
        END { flush() }
    ' "$file" >>"$entries"
done
# One-line files: "deb [options] URI suite components" becomes the same line with deb-src.
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f "$file" ]] || continue
    sed -n 's/^[ \t]*deb[ \t]\+\(.*\)$/\1/p' "$file" | while read -r rest; do
        # As a deb822 stanza: options in brackets are kept only for signed-by.
        signed=$(sed -n 's/.*signed-by=\([^] ]*\).*/\1/p' <<<"$rest")
        rest=$(sed 's/\[[^]]*\][ \t]*//' <<<"$rest")
        read -r uri suite components <<<"$rest"
        printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n' "$uri" "$suite" "$components"
        [[ -n "$signed" ]] && printf 'Signed-By: %s\n' "$signed"
        printf '\n'
    done >>"$entries"
done
# Stanzas apart by one blank line.
sed -i 's/^Types: deb-src$/\nTypes: deb-src/' "$entries"
if ! grep -q 'deb-src' "$entries"; then
    echo "deb-src: found no Debian archive in apt's sources to take the source entries from" >&2
    exit 1
fi
echo "deb-src: adding source entries for apt's archives in $ours"
"${as_root[@]}" install -m 644 "$entries" "$ours"
"${as_root[@]}" apt-get update -qq
