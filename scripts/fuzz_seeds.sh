#!/usr/bin/env bash
# Remakes the fuzz targets' seed corpora under fuzz/corpus/ from a built tree: the project's
# writers' output, the built-in effects and the smallest generated textures.
#   scripts/fuzz_seeds.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?build folder}
rm -rf fuzz/corpus
"$build/fuzz/fuzz_make_seeds" fuzz/corpus
mkdir -p fuzz/corpus/effect fuzz/corpus/texture
cp "$build"/effects/000*.lmd fuzz/corpus/effect/
for t in life bullet; do cp "$build/bin/Res/$t.lmtex" fuzz/corpus/texture/; done
mkdir -p fuzz/corpus/sound
for s in tone440 len800 sweep; do cp "$build/sounds/$s.ogg" fuzz/corpus/sound/; done
