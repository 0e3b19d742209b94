#!/usr/bin/env bash
# Installs what is missing, builds Tavrino and runs every test (GUI tests under Xvfb).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps
# The layers of the source tree (engine below host) before anything is built.
./scripts/check-layers
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
# Tests never touch the user's own settings, drives or documents.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_CONFIG_HOME=$tmp/config HOME=$tmp/home XDG_DOCUMENTS_DIR=$tmp/home/Documents
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DOCUMENTS_DIR"
export SDL_AUDIODRIVER=dummy
cd build
xvfb-run -a -s "-screen 0 1600x1000x24" ctest --output-on-failure -j "$(nproc)" "$@"
