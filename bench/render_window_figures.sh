#!/usr/bin/env bash
# The window's figures under Xvfb, each beside its peer or reference in the
# same run (docs/performance.md): peak RSS of a 3-second run against the GTK
# untangle peer (sgt-untangle, Debian's sgt-puzzles), CPU of ten idle
# seconds on the policy screen, and the frame report of a ten-level bot run.
# Usage: bench/render_window_figures.sh [BUILD_DIR] (default build/default).
set -euo pipefail
build=${1:-build/default}
game="$build/apps/knotty-paws/knotty-paws"
display=:97
Xvfb $display -screen 0 1080x1920x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb' EXIT
sleep 1
export DISPLAY=$display
work=$(mktemp -d)

for i in 1 2 3; do
  rm -rf "$work/rss"
  /usr/bin/time -f "peak RSS, 3 s window run: knotty-paws %M KB" "$game" --run-seconds 3 --data-dir "$work/rss" 2>&1 >/dev/null | grep "peak RSS"
  /usr/bin/time -f "peak RSS, 3 s window run: sgt-untangle %M KB" timeout 3 /usr/games/sgt-untangle 2>&1 >/dev/null | grep "peak RSS" || true
done

rm -rf "$work/idle"
"$game" --data-dir "$work/idle" --run-seconds 14 >/dev/null 2>&1 &
pid=$!
sleep 2.5
ticks=$(getconf CLK_TCK)
a=$(awk '{print $14+$15}' /proc/$pid/stat)
sleep 10
b=$(awk '{print $14+$15}' /proc/$pid/stat)
wait $pid
echo "CPU of 10 s idle on the policy screen: $(echo "scale=3; ($b-$a)/$ticks" | bc) s"

rm -rf "$work/bot"
"$game" --bot-levels 10 --data-dir "$work/bot" --frame-report "$work/frames.json" >/dev/null 2>&1
echo "frame report, 10 bot levels: $(cat "$work/frames.json")"
rm -rf "$work"
