#!/bin/sh
# Median native frame time of a scene in a real window under Xvfb (Mesa llvmpipe), vsync off.
# usage: scripts/xvfb-frame-time.sh [BUILD_DIR] [SCENE] [FRAMES]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build/release}
SCENE=${2:-walk-demo}
FRAMES=${3:-600}
DATA=$(mktemp -d)
trap 'rm -rf "$DATA"' EXIT
exec xvfb-run -a -s "-screen 0 1280x720x24" "$BUILD/mealcourt" play --scene "$SCENE" --size 1280x720 \
  --frames "$FRAMES" --data-dir "$DATA"
