# Sourced by the window benchmarks: starts Xvfb on display :$1 (a portrait
# 1080 x 1920 screen), makes a work folder $work, and stops and removes both
# when the script exits. Sets DISPLAY.
display=":$1"
Xvfb "$display" -screen 0 1080x1920x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
work=$(mktemp -d)
trap 'kill $xvfb; rm -rf "$work"' EXIT
sleep 1
export DISPLAY=$display
