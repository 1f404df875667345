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
rm -rf fuzz/corpus
"$build/fuzz/fuzz_make_seeds" fuzz/corpus "$work/outline.ttf"
mkdir -p fuzz/corpus/sound
for s in tone440 len800 sweep; do cp "$build/sounds/$s.ogg" fuzz/corpus/sound/; done
