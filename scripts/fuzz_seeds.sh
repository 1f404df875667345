#!/usr/bin/env bash
# Remakes the fuzz targets' seed corpora under fuzz/corpus/ from a built tree: the project's
# writers' output, a small outline font cut from the build's font, and the test sounds. The
# effect and texture targets read the build's own files instead (scripts/fuzz.sh).
# Cutting the font needs Debian's python3-fonttools.
#   scripts/fuzz_seeds.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?build folder}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A few glyphs of the build's font, without hinting: a whole font of a few KB.
/usr/bin/python3 -m fontTools.subset "$build/bin/Res/DejaVuSans.ttf" --text='Ag 01' \
  --no-hinting --layout-features='' --output-file="$work/outline.ttf"
# Inputs a fuzz run once found ("finding-..."), kept as seeds that must stay refused, are
# not remade: they stay as they are.
mkdir -p "$work/findings"
find fuzz/corpus -name 'finding-*' -exec cp --parents {} "$work/findings" \; 2>/dev/null || true
rm -rf fuzz/corpus
"$build/fuzz/fuzz_make_seeds" fuzz/corpus "$work/outline.ttf"
[[ -d $work/findings/fuzz/corpus ]] && cp -r "$work/findings/fuzz/corpus/." fuzz/corpus/
mkdir -p fuzz/corpus/sound
# Two links of one format, short and streamed: chains are read whole.
for s in tone440 len800 sweep chain_same chain_same_long; do
  cp "$build/sounds/$s.ogg" fuzz/corpus/sound/
done
# Chains at a low rate, mono, cheap to decode, whose pages the sound target's mutator moves
# and changes: two links that stream together, and three short links.
gen="$build/tools/sound/sound_gen"
low='--rate 8000 --channels 1'
"$gen" fuzz/corpus/sound/chain_low_long.ogg 4 $low --then 4.5 --freq 660 $low
"$gen" fuzz/corpus/sound/chain_low_three.ogg 0.5 $low --then 0.5 --freq 660 $low --then 0.5 --freq 880 $low
# The same sounds with the 16 bytes after the last page that the sound target plays them by
# (fuzz/sound_fuzz.cpp): a 5-frame loop section at the end of a streamed sound, a streamed
# sound at 4.5 times its rate played again, a short sound once and looping, and checks.
played() { { cat "$build/sounds/$1.ogg"; printf "$3"; } >"fuzz/corpus/sound/$2"; }
played len800 len800-end-frames '\x04\x0f\x00\xfe\xff\xff\x00\x20\x00\x00\x00\x80\xff\xff\x80\x7f'
played len800 len800-fast '\x0c\x0f\x00\x00\x00\x10\x00\x90\x00\x20\x00\x40\x00\xf0\x40\xff'
played tone440 tone440-once '\x00\x07\x00\xc0\x00\x00\x00\x40\x00\xe0\x00\x00\x00\x00\x80\x7f'
played tone440 tone440-loop '\x05\x07\x00\x80\x00\x00\x00\x10\x00\x00\x00\x20\x00\x00\x80\x40'
played sweep sweep-checks '\x03\x03\x00\x30\x01\x00\x00\x20\x00\x00\x00\x00\x00\x00\x80\x7f'
played sweep sweep-slow '\x00\x03\x00\x00\x00\x00\x00\x04\x00\x40\x00\x00\x00\x00\x40\xff'
# A streamed chain played from a quarter in, looping from its middle, then again from three
# quarters in: each start goes back into the chain.
{ cat fuzz/corpus/sound/chain_low_long.ogg
  printf '\x04\x0f\x00\x40\x00\x80\x00\x20\x00\x00\x00\xc0\x00\x40\x80\x40'
} >fuzz/corpus/sound/chain_low_long-again
