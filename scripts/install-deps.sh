#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the benchmarks need.
# Idempotent: quiet and quick when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  clang-14 libclang-rt-14-dev clang-format
  libasio-dev nlohmann-json3-dev libcurl4-openssl-dev libsqlite3-dev libssl-dev uuid-dev libicu-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev libcli11-dev
  valgrind sqlite3 locales
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# Run as root (as CI does) without sudo; otherwise through sudo.
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)

if [ ${#missing[@]} -ne 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  # --no-install-recommends keeps Boost out (libasio-dev recommends it).
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The tests run the URL-scheme detection under tr_TR.UTF-8, whose case rules are not ASCII's
# (upper-case I has no single-byte lower case there). Generated once; later runs find it.
locale_name="tr_TR.UTF-8"
if ! locale -a 2>/dev/null | grep -qixE 'tr_TR\.utf-?8'; then
  echo "Generating the locale $locale_name"
  if grep -qE "^[#[:space:]]*$locale_name UTF-8" /etc/locale.gen 2>/dev/null; then
    "${sudo[@]}" sed -i -E "s/^[#[:space:]]*($locale_name UTF-8)/\1/" /etc/locale.gen
  else
    echo "$locale_name UTF-8" | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
  fi
  "${sudo[@]}" locale-gen
fi
