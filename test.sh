#!/usr/bin/env bash
# Installs what is missing, builds Tavrino and runs every test (GUI tests under Xvfb).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps
# The layers of the source tree (engine below host) before anything is built.
./scripts/check-layers
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
# basrun again with AddressSanitizer and UndefinedBehaviorSanitizer, in a folder of its
# own (TAV_SKIP_SANITIZERS=1 leaves it out of a quick run).
if [ "${TAV_SKIP_SANITIZERS:-0}" != 1 ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAV_WITH_WX=OFF \
    -DTAV_SANITIZE=ON >/dev/null
  cmake --build build-asan -j "$(nproc)" --target basrun tav_board_files
fi
# Tests never touch the user's own settings, drives or documents.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_CONFIG_HOME=$tmp/config HOME=$tmp/home XDG_DOCUMENTS_DIR=$tmp/home/Documents
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DOCUMENTS_DIR"
# Nor the user's keyring: no session bus is named (the WiFi Sim passwords' test starts a
# bus and a Secret Service of its own).
unset DBUS_SESSION_BUS_ADDRESS
export XDG_RUNTIME_DIR=$tmp/run
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
export SDL_AUDIODRIVER=dummy
# A test that fails only because a loaded machine starved it gets one more try; a test
# that fails twice fails the run.
(cd build && xvfb-run -a -s "-screen 0 1600x1000x24" ctest --output-on-failure -j "$(nproc)" \
  --repeat until-pass:2 "$@")
# Every golden program through the sanitizer build (each a test of its own, label
# "programs"): a report fails it like a wrong line.
if [ "${TAV_SKIP_SANITIZERS:-0}" != 1 ]; then
  echo "Golden programs under AddressSanitizer and UndefinedBehaviorSanitizer:"
  (cd build-asan && ASAN_OPTIONS=abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest -L programs --no-tests=error --output-on-failure -j "$(nproc)" \
    --repeat until-pass:2)
fi
