#!/usr/bin/env bash
# The contact sheet of the saver's own frames, docs/contact-sheet.jpg: the saver runs full screen
# and headless (/s) for four minutes of scene time at a fixed 40 ms a frame, a frame is kept
# every 15 seconds (so each of the eight shots it passes through shows at least once), and
# valleyview lays them out four to a row. The first capture, the loading screen, is left out.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "${FENMARROW_JOBS:-4}" --target fenmarrow valleyview
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
env -u DISPLAY -u WAYLAND_DISPLAY ALSOFT_DRIVERS=null \
  FENMARROW_REGISTRY="$work/registry" FENMARROW_CAPTURE="$work" FENMARROW_CAPTURE_EVERY=375 \
  FENMARROW_TIMESTEP_MS=40 FENMARROW_EXIT_AFTER_MS=241000 FENMARROW_CLOCK=17:45:00 \
  FENMARROW_DISPLAYS=1024x768+0+0 build/bin/fenmarrow /s
rm "$work/frame000000.png"
build/bin/valleyview --tile docs/contact-sheet.jpg 4 320 "$work"/frame*.png
echo "docs/contact-sheet.jpg: $(ls "$work"/frame*.png | wc -l) frames"
