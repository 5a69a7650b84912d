#!/usr/bin/env bash
# Checks the shipped library: its dynamic symbol table holds exactly the public API, and an
# installation serves a host application found with find_package(ZentavoSDK) and with pkg-config.
# Arguments: the project's build folder, the built library, this folder, then the compiler and
# linker flags of the build (so that sanitizer builds link their consumers alike).
set -euo pipefail
build_dir=$1
library=$2
here=$3
cxx_flags=${4:-}
linker_flags=${5:-}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 1. Exported symbols: the four calls, the seven host hooks and the two version symbols.
nm -D --defined-only -C "$library" | cut -d' ' -f3- | sort >"$work/symbols"
api='^(ZentavoSDKVersionNumber|ZentavoSDKVersionString|zentavo::sdk::(DovraSDK::(sharedDovraSDK|initialize|check|setUserId)|runMainQueue|runMainQueueFor|stopMainQueue|startMainThread|postDidBecomeActive|postWillResignActive|setBundleInfo)\(.*)$'
if grep -v -E "$api" "$work/symbols"; then
  echo "FAIL: the symbols above are exported but are not part of the API" >&2
  exit 1
fi
count=$(wc -l <"$work/symbols")
if [ "$count" -ne 13 ]; then
  echo "FAIL: expected 13 exported symbols, found $count:" >&2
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

# 4. The same program compiled with the flags that pkg-config gives.
pc_dir=$(dirname "$(find "$work/prefix" -name ZentavoSDK.pc)")
flags=$(PKG_CONFIG_PATH="$pc_dir" pkg-config --cflags --libs ZentavoSDK)
lib_dir=$(PKG_CONFIG_PATH="$pc_dir" pkg-config --variable=libdir ZentavoSDK)
# shellcheck disable=SC2086
c++ -std=c++20 $cxx_flags "$here/consumer/main.cpp" $flags $linker_flags \
  -Wl,-rpath,"$lib_dir" -o "$work/pc-consumer"
output=$("$work/pc-consumer")
if [ "$output" != "$expected" ]; then
  echo "FAIL: pkg-config consumer printed: $output" >&2
  exit 1
fi
echo "package OK"
