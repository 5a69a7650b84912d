#!/usr/bin/env bash
# Checks the shipped library: its dynamic symbol table holds exactly the public API, and an
# installation serves a host application found with find_package(ZentavoSDK) and with pkg-config,
# and the README's program builds as the README says and ends after its verdict.
# Arguments: the project's build folder, the built library, this folder, the compiler and linker
# flags of the build (so that sanitizer builds link their consumers alike), the README and the
# local back end's executable.
set -euo pipefail
build_dir=$1
library=$2
here=$3
cxx_flags=$4
linker_flags=$5
readme=$6
backend=$7

# shellcheck source=../../tools/test-backend/scripts/backend.sh
source "$here/../../tools/test-backend/scripts/backend.sh"

work=$(mktemp -d)
cleanup() {
  stop_backend
  rm -rf "$work"
}
trap cleanup EXIT

# 1. Exported symbols: the four calls, the eleven host hooks and the two version symbols.
nm -D --defined-only -C "$library" | cut -d' ' -f3- | sort >"$work/symbols"
api='^(ZentavoSDKVersionNumber|ZentavoSDKVersionString|zentavo::sdk::(DovraSDK::(sharedDovraSDK|initialize|check|setUserId)|runMainQueue|runMainQueueFor|stopMainQueue|startMainThread|postDidBecomeActive|postWillResignActive|setLocationServicesEnabled|setLocationAuthorizationStatus|postLocations|postLocationFailure|setBundleInfo)\(.*)$'
if grep -v -E "$api" "$work/symbols"; then
  echo "FAIL: the symbols above are exported but are not part of the API" >&2
  exit 1
fi
count=$(wc -l <"$work/symbols")
if [ "$count" -ne 17 ]; then
  echo "FAIL: expected 17 exported symbols, found $count:" >&2
  cat "$work/symbols" >&2
  exit 1
fi

# 2. An installation in a folder of its own.
cmake --install "$build_dir" --prefix "$work/prefix" >/dev/null
test -f "$work/prefix/include/zentavo/ZentavoSDK/ZentavoSDK.hpp"
if [ -e "$work/prefix/include/zentavo/ZentavoSDK/core" ]; then
  echo "FAIL: internal headers were installed" >&2
  exit 1
fi

expected=$(printf '@(#)PROGRAM:ZentavoSDK  PROJECT:ZentavoSDK-3\nerror=notInitialized')

# 3. A consumer found through the CMake package files.
cmake -S "$here/consumer" -B "$work/consumer" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DCMAKE_CXX_FLAGS="$cxx_flags" -DCMAKE_EXE_LINKER_FLAGS="$linker_flags" >/dev/null
cmake --build "$work/consumer" >/dev/null
output=$("$work/consumer/consumer")
if [ "$output" != "$expected" ]; then
  echo "FAIL: find_package consumer printed: $output" >&2
  exit 1
fi

# 4. The same program compiled with the flags that pkg-config gives, and the run-time path that
#    the README tells its readers to add.
pc_dir=$(dirname "$(find "$work/prefix" -name ZentavoSDK.pc)")
pc_flags=$(PKG_CONFIG_PATH="$pc_dir" pkg-config --cflags --libs ZentavoSDK)
lib_dir=$(PKG_CONFIG_PATH="$pc_dir" pkg-config --variable=libdir ZentavoSDK)
pc_build() {  # SOURCE OUTPUT
  # shellcheck disable=SC2086
  c++ -Wall -Wextra -Wpedantic -Werror $cxx_flags "$1" $pc_flags $linker_flags \
    -Wl,-rpath,"$lib_dir" -o "$2"
}
pc_build "$here/consumer/main.cpp" "$work/pc-consumer"
output=$("$work/pc-consumer")
if [ "$output" != "$expected" ]; then
  echo "FAIL: pkg-config consumer printed: $output" >&2
  exit 1
fi

# 5. The README's program, built the same way, against the local back end: it prints the verdict
#    and ends by itself (the timeout only turns a program that never ends into a failure).
awk '/check_package.sh builds and runs this program/ { marked = 1; next }
     marked && /^```cpp$/ { inside = 1; next }
     inside && /^```$/ { exit }
     inside { print }' "$readme" >"$work/my_host.cpp"
if [ ! -s "$work/my_host.cpp" ]; then
  echo "FAIL: no marked program found in $readme" >&2
  exit 1
fi
pc_build "$work/my_host.cpp" "$work/my-host"

start_backend "$backend" --api-key readme-key --check NETWORK_NAME_IS_TUN --quiet
printf '{"CFBundleIdentifier": "com.example.my-host", "CFBundleShortVersionString": "1.0"}' \
  >"$work/Info.json"
status=0
output=$(ZENTAVO_API_KEY=readme-key ZENTAVO_DATA_DIR="$work/data" \
  ZENTAVO_BUNDLE_INFO="$work/Info.json" timeout 120 "$work/my-host" "$backend_base_url") || status=$?
if [ "$status" -ne 0 ] || [ "$output" != "action=safe" ]; then
  echo "FAIL: the README's program ended with status $status and printed: $output" >&2
  exit 1
fi
echo "package OK"
