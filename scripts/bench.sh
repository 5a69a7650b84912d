#!/usr/bin/env bash
# Builds the dev preset and runs every benchmark of the SDK in one run (bench/): initialize time,
# check latency beside its physical limit, main-queue stalls, instructions per pass (callgrind),
# memory, and the stripped library's size. Prints one table with each target beside its result.
#
#   scripts/bench.sh [--quick] [more zentavo-bench flags, e.g. --benchmark_out=results.json]
#
# The SDK's own console output goes to build/dev/bench/sdk-console.log.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset dev >&2
cmake --build --preset dev --target zentavo-bench >&2
exec build/dev/bench/zentavo-bench --sdk-log=build/dev/bench/sdk-console.log "$@"
