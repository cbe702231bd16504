#!/usr/bin/env bash
# The window's figures under Xvfb, each beside its peer or reference in the
# same run (docs/performance.md): peak RSS and CPU of a 3-second run against
# the GTK untangle peer (sgt-untangle, Debian's sgt-puzzles; the game's
# second and third runs find their pictures in the data folder's picture
# cache, as every launch after an install does), CPU of ten idle seconds on
# the policy screen, and the frame report of a ten-level bot run (a new
# player, the pictures already kept).
# Usage: bench/render_window_figures.sh [BUILD_DIR [REFERENCE_BUILD_DIR]]
# (default build/default; a reference build, e.g. an older commit's, is
# measured beside it, run for run). The game runs on cores KP_CORES (4-9);
# KP_WORST=N lists the N costliest frames of the bot runs and what each drew
# (every command is then timed on its own, which costs a little).
set -euo pipefail
builds=("${1:-build/default}")
[ -n "${2:-}" ] && builds+=("$2")
cores=${KP_CORES:-4-9}
. "$(dirname "$0")/xvfb.sh" "${KP_DISPLAY:-97}"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg), game on cores $cores"

for b in "${builds[@]}"; do rm -rf "$work/rss-$(basename "$b")"; done
for i in 1 2 3; do
  for b in "${builds[@]}"; do
    # The same data folder each time: the first run is a fresh install.
    taskset -c "$cores" /usr/bin/time -f "3 s window run $i, $b: peak RSS %M KB, CPU %U + %S s" \
      "$b/apps/knotty-paws/knotty-paws" --run-seconds 3 --data-dir "$work/rss-$(basename "$b")" 2>&1 >/dev/null | grep "window run"
  done
  /usr/bin/time -f "3 s window run $i, sgt-untangle: peak RSS %M KB, CPU %U + %S s" timeout 3 /usr/games/sgt-untangle 2>&1 >/dev/null |
    grep "window run" || true
done

ticks=$(getconf CLK_TCK)
for b in "${builds[@]}"; do
  rm -rf "$work/idle"
  taskset -c "$cores" "$b/apps/knotty-paws/knotty-paws" --data-dir "$work/idle" --run-seconds 14 >/dev/null 2>&1 &
  pid=$!
  sleep 2.5
  a=$(awk '{print $14+$15}' /proc/$pid/stat)
  sleep 10
  c=$(awk '{print $14+$15}' /proc/$pid/stat)
  wait $pid
  echo "CPU of 10 s idle on the policy screen, $b: $(echo "scale=3; ($c-$a)/$ticks" | bc) s"
done

for b in "${builds[@]}"; do
  # A new player on an installed game: the pictures kept by the runs above.
  rm -rf "$work/bot"
  mkdir -p "$work/bot"
  cp -r "$work/rss-$(basename "$b")/PictureCache" "$work/bot/" 2>/dev/null || true
  taskset -c "$cores" "$b/apps/knotty-paws/knotty-paws" --bot-levels 10 --data-dir "$work/bot" --frame-report "$work/frames.json" \
    --frame-report-worst "${KP_WORST:-0}" >/dev/null 2>&1
  echo "frame report, 10 bot levels, $b: $(cat "$work/frames.json")"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
