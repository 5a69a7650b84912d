#!/usr/bin/env bash
# Formats every C++ file of the project with the repository's .clang-format.
# With --check it only reports files that need formatting (exit 1 if any).
set -euo pipefail
cd "$(dirname "$0")/.."
mode=(-i)
[ "${1:-}" = "--check" ] && mode=(--dry-run -Werror)
git ls-files -co --exclude-standard -- '*.cpp' '*.hpp' '*.h' | xargs -r clang-format "${mode[@]}"
