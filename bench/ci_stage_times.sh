#!/usr/bin/env bash
# Times each stage of CI (.ci/run → scripts/test) on a fresh clone, without the
# compiler cache, on the cores given (docs/performance.md, "The build").
# Usage: bench/ci_stage_times.sh [REF] [CORES]   (defaults: HEAD, 0,1)
# Prints one line per stage (seconds of wall time and of the stage's CPU) and
# the whole; the clone lives in a fresh folder under /tmp and is removed after.
set -euo pipefail
ref=${1:-HEAD}
cores=${2:-0,1}
src=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
work=$(mktemp -d /tmp/kp-ci-XXXXXX)
trap 'rm -rf "$work"' EXIT
git clone -q --no-checkout "$src" "$work/kp"
git -C "$work/kp" checkout -q "$(git -C "$src" rev-parse "$ref")"
cd "$work/kp"
unset CMAKE_CXX_COMPILER_LAUNCHER CMAKE_C_COMPILER_LAUNCHER CCACHE_DIR CCACHE_BASEDIR
njobs=$(taskset -c "$cores" nproc)
echo "ci stages of $(git rev-parse --short HEAD) on cores $cores ($njobs jobs), load $(cut -d' ' -f1-3 /proc/loadavg)"
total=0
stage() {
  local name=$1
  shift
  local t0 c0 t1 c1
  t0=$(date +%s.%N)
  c0=$(awk '{print $14+$15+$16+$17}' /proc/$$/stat)
  if ! taskset -c "$cores" "$@" >"$work/$name.log" 2>&1; then
    tail -n 40 "$work/$name.log"
    echo "stage $name failed"
    exit 1
  fi
  t1=$(date +%s.%N)
  # Children's CPU is counted once they are waited for (cutime + cstime).
  c1=$(awk '{print $14+$15+$16+$17}' /proc/$$/stat)
  local wall cpu
  wall=$(echo "$t1 - $t0" | bc)
  cpu=$(echo "scale=1; ($c1 - $c0) / $(getconf CLK_TCK)" | bc)
  total=$(echo "$total + $wall" | bc)
  printf 'stage %-16s wall %7.1f s  cpu %7.1f s  load %s\n' "$name" "$wall" "$cpu" "$(cut -d' ' -f1 /proc/loadavg)"
}
stage default-build bash -c "cmake --preset default && cmake --build --preset default -j $njobs"
stage default-test ctest --preset default -j "$njobs" --timeout 600
stage asan-build bash -c "cmake --preset asan && cmake --build --preset asan -j $njobs"
stage asan-test ctest --preset asan -j "$njobs" --timeout 600
stage fuzz env KP_JOBS="$njobs" scripts/fuzz "${KP_FUZZ_SECONDS:-20}"
printf 'total wall %.1f s (%.1f min)\n' "$total" "$(echo "$total / 60" | bc -l)"
