#!/usr/bin/env bash
# Builds the noise-frame benchmark optimised and without sanitizers (preset
# "bench", build/bench) and runs it. Extra arguments go to Google Benchmark,
# e.g. --benchmark_min_time=2.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/setup.sh
cmake --preset bench --log-level=WARNING
cmake --build --preset bench --parallel "$(nproc)"
exec build/bench/tests/benchmark/noise_frame_bench "$@"
