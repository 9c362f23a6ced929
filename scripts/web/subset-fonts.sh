#!/usr/bin/env bash
# Writes the browser build's fonts into OUT: the pixel font (or NanumGothic without it), cut
# down to printable ASCII, every character the game's own texts use (its sources and content)
# and all Hangul syllables and jamo, which a player's name may hold.
#   scripts/web/subset-fonts.sh OUT
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$1
mkdir -p "$out"

pixel=$root/.fonts/node_modules/galmuri/dist
if [[ -f $pixel/Galmuri11.ttf ]]; then
    regular=$pixel/Galmuri11.ttf
    bold=$pixel/Galmuri11-Bold.ttf
    [[ -f $bold ]] || bold=$regular
    names=(Galmuri11.ttf Galmuri11-Bold.ttf)
    cp "$pixel/LICENSE.txt" "$out/" 2>/dev/null || true
else
    regular=/usr/share/fonts/truetype/nanum/NanumGothic.ttf
    bold=/usr/share/fonts/truetype/nanum/NanumGothicBold.ttf
    names=(NanumGothic.ttf NanumGothicBold.ttf)
fi
for font in "$regular" "$bold"; do
    [[ -f $font ]] || { echo "subset-fonts: $font is missing (scripts/setup installs fonts-nanum)" >&2; exit 1; }
done

text=$(mktemp)
trap 'rm -f "$text"' EXIT
# Every non-ASCII character of the game's sources and content: the texts it shows.
find "$root/game" "$root/engine" "$root/backend" "$root/content" "$root/apps/pixelkeep" \
    \( -name '*.cpp' -o -name '*.h' -o -name '*.json' \) -print0 |
    xargs -0 cat | LC_ALL=C.UTF-8 grep -o '[^[:print:][:space:]]\|[^ -~]' | sort -u | tr -d '\n' >"$text"

keep=(--layout-features='*' --no-hinting --desubroutinize --name-IDs='*' --notdef-outline
      --text-file="$text" --unicodes=U+0020-007E,U+00A0-00FF,U+2000-206F,U+1100-11FF,U+3130-318F,U+AC00-D7A3)
pyftsubset "$regular" "${keep[@]}" --output-file="$out/${names[0]}" 2>/dev/null
pyftsubset "$bold" "${keep[@]}" --output-file="$out/${names[1]}" 2>/dev/null
