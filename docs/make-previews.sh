#!/usr/bin/env bash
# The landscape of archive 453 as valleyview draws it in software, for judging the media while
# the saver's own pictures are not there: docs/valley-plan.png (the plan, with layers, trees, the
# village, the flocks and every track) and docs/valley-views.jpg (two moments of each camera
# shot). The same command writes track profiles, the sky and the textures into build/valleyview.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "${FENMARROW_JOBS:-4}" --target fenmarrow_media_files valleyview
mkdir -p build/valleyview
build/bin/valleyview build/media/archive453 build/valleyview
cp build/valleyview/plan.png docs/valley-plan.png
cp build/valleyview/views.jpg docs/valley-views.jpg
