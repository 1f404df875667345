#!/usr/bin/env bash
# Runs every fuzz target of a checked build (cmake -DQUARLO_SANITIZE=ON with clang) for a
# bounded time from its seed corpus in fuzz/corpus/, several at once. Any finding fails the
# run; its input is kept in the output folder and named in the log.
#   scripts/fuzz.sh BUILD_DIR [SECONDS_EACH] [AT_ONCE] [OUTPUT_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?build folder}
seconds=${2:-45}
at_once=${3:-5}
out=${4:-}
own_out=0
[[ -n $out ]] || { out=$(mktemp -d /tmp/quarlo-fuzz-XXXXXX); own_out=1; }
mkdir -p "$out"
root=$PWD

# Headless, and one rendering thread per target: the targets run side by side. The drivers'
# own code trips the mismatch check; a huge request of a reader gets null, as the plain
# allocator would give it, and is answered with error 1001. Leaks are looked for after each
# input that freed less than it took and at exit, but for the drivers' own (fuzz/lsan.supp).
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=1
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}alloc_dealloc_mismatch=0:allocator_may_return_null=1:detect_leaks=1"
export LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

run_one() {
  local target=$1 name=${1##*/fuzz_}
  # New inputs go to the output folder; the repository's corpus is only read.
  mkdir -p "$out/$name"
  local options=() seeds=()
  [[ -d $root/fuzz/corpus/$name ]] && seeds+=("$root/fuzz/corpus/$name")
  [[ -f $root/fuzz/$name.dict ]] && options+=(-dict="$root/fuzz/$name.dict")
  # The effect and texture targets start from the build's own files, as the game packs them:
  # today's built-in effects, and textures up to the largest the game has.
  case $name in
    effect) seeds+=("$root/$build/effects") ;;
    # The container's reader alone: the same seeds and words.
    effect_container) seeds+=("$root/$build/effects") options+=(-dict="$root/fuzz/effect.dict") ;;
    texture)
      mkdir -p "$out/texture-seed"
      cp "$root/$build"/bin/Res/*.lmtex "$out/texture-seed/"
      # One of them once more with the extended header (DX10, BC3), its blocks after it.
      local src="$out/texture-seed/life.lmtex"
      { head -c 84 "$src"; printf 'DX10'; tail -c +89 "$src" | head -c 40
        printf '\x4d\0\0\0\x03\0\0\0\0\0\0\0\x01\0\0\0\0\0\0\0'; tail -c +129 "$src"
      } >"$out/texture-seed/life-dx10.lmtex"
      options+=(-max_len=$(( $(stat -c %s "$out"/texture-seed/* | sort -n | tail -1) )))
      seeds+=("$out/texture-seed") ;;
  esac
  # The runtime's folder lies in the output folder: a run killed by a finding leaves it
  # there, not under /tmp.
  mkdir -p "$out/$name-tmp"
  (cd "$out" && TMPDIR="$out/$name-tmp" "$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 \
     -print_final_stats=1 -artifact_prefix="$out/$name-" "${options[@]}" \
     "$out/$name" "${seeds[@]}") >"$out/$name.log" 2>&1
}

pids=() names=()
for target in "$root/$build"/fuzz/fuzz_*; do
  [[ -x $target && $target != *fuzz_make_seeds ]] || continue
  while (( $(jobs -rp | wc -l) >= at_once )); do sleep 1; done
  run_one "$target" &
  pids+=($!) names+=("${target##*/fuzz_}")
done
[[ ${#pids[@]} -gt 0 ]] || { echo "fuzz: no targets in $build/fuzz" >&2; exit 1; }

failed=0
for i in "${!pids[@]}"; do
  name=${names[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/$name.log" | grep -o '[0-9]*$' || true)
    cov=$(grep -o 'cov: [0-9]*' "$out/$name.log" | tail -1 || true)
    echo "fuzz $name: ${runs:-?} runs, ${cov:-cov: ?}, no finding"
    rmdir "$out/$name-tmp" 2>/dev/null || true
  else
    failed=1
    echo "fuzz $name: FINDING (log $out/$name.log)"
    tail -40 "$out/$name.log"
  fi
done
# A folder made here is only kept when it holds a finding.
(( failed || !own_out )) || rm -rf "$out"
exit $failed
