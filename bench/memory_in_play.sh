#!/usr/bin/env bash
# Peak memory in play: the window (under Xvfb, software renderer) playing
# LEVELS bot levels from a fresh player, against the peer's peak of a 3-second
# run (Debian's sgt-puzzles untangle) in the same run (docs/performance.md).
# Usage: bench/memory_in_play.sh [BUILD_DIR] [LEVELS] [CORES]
#   (defaults: build/default, 60, 4-9). Prints both peaks (KB, /usr/bin/time's
# %M) and the game's RSS sampled every half second, its peak, when, and what
# it was made of then (anonymous memory: the heaps and the pictures'
# textures; files: the program and its libraries; shared: the window's pixels).
set -euo pipefail
build=${1:-build/default}
levels=${2:-60}
cores=${3:-4-9}
game="$build/apps/knotty-paws/knotty-paws"
. "$(dirname "$0")/xvfb.sh" "${KP_DISPLAY:-96}"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/time -f "%M" -o "$work/peer" timeout 3 /usr/games/sgt-untangle >/dev/null 2>&1 || true
echo "peer, 3 s window run: sgt-untangle peak RSS $(tail -n1 "$work/peer") KB"
start=$(date +%s)
taskset -c "$cores" /usr/bin/time -f "%M" -o "$work/game" "$game" --bot-levels "$levels" --data-dir "$work/data" \
  --frame-report "$work/frames.json" >"$work/log" 2>&1 &
runner=$!
peak=0 at=0 parts=""
while kill -0 $runner 2>/dev/null; do
  pid=$(pgrep -P $runner -f knotty-paws | head -n1 || true)
  if [ -n "$pid" ] && [ -r /proc/$pid/status ]; then
    rss=$(awk '/^VmRSS:/ {print $2}' /proc/$pid/status 2>/dev/null || echo 0)
    if [ "${rss:-0}" -gt "$peak" ]; then
      peak=$rss at=$(( $(date +%s) - start ))
      parts=$(awk '/^Rss(Anon|File|Shmem):/ {printf "%s %s KB  ", $1, $2}' /proc/$pid/status 2>/dev/null || true)
    fi
  fi
  sleep 0.5
done
wait $runner || true
echo "knotty-paws, $levels bot levels: peak RSS $(tail -n1 "$work/game") KB (sampled peak $peak KB at ${at} s of $(( $(date +%s) - start )) s)"
echo "at the sampled peak: $parts"
peer=$(tail -n1 "$work/peer") game=$(tail -n1 "$work/game")
if [ "$game" -le "$peer" ] 2>/dev/null; then echo "within the peer's peak"; else echo "above the peer's peak by $(( game - peer )) KB"; fi
echo "frame report: $(cat "$work/frames.json" 2>/dev/null)"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
