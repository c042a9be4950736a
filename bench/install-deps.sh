#!/usr/bin/env bash
# Installs what the benches need beyond the build: mpv as the reference
# player, xdotool to press the viewer's keys, and the xcb headers for
# bench-screen-probe. CI does not run benches, so these stay out of
# tools/install-deps.sh's own list.
set -euo pipefail
exec "$(dirname "$0")/../tools/install-deps.sh" mpv xdotool libxcb1-dev
