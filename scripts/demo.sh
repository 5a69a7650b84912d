#!/usr/bin/env bash
# The main job: installs the packages, builds the SDK's shipped library and its example host,
# starts the local back end on a free loopback port and runs zentavo-host against it, with a
# sample bundle (Info.json) and the data folder in a temporary folder, then shows the verdict.
# Extra arguments go to zentavo-host (for example --debug; see zentavo-host --help).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/test-backend/scripts/backend.sh

echo "demo: the first run installs the packages and builds the SDK, which takes several minutes;"
echo "demo: later runs start in seconds."
scripts/install-deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev --target zentavo-host zentavo-test-backend

build=build/dev
work=$(mktemp -d)
cleanup() {
  stop_backend
  rm -rf "$work"
}
trap cleanup EXIT

api_key=demo-api-key
client_id=demo-client
client_secret=demo-client-secret
checks=(MOCK_LOCATION_FLAGS NETWORK_NAME_IS_TUN NETWORK_NAME_IS_UTUN NETWORK_NAME_IS_PPP
  NETWORK_NAME_IS_TAP NETWORK_NAME_IS_IPSEC NETWORK_INTERFACE_IS_OTHER
  JAILBREAK_SUSPICIOUS_APPS_PATH JAILBREAK_SUSPICIOUS_SYSTEM_PATHS
  JAILBREAK_DYLD_SUSPICIOUS_LIBRARIES JAILBREAK_FRIDA_DETECTION JAILBREAK_URI_SCHEMES_DETECTION
  JAILBREAK_SANDBOX)
check_args=()
for check in "${checks[@]}"; do
  check_args+=(--check "$check")
done

start_backend "$build/tools/test-backend/zentavo-test-backend" --api-key "$api_key" \
  --client-id "$client_id" --client-secret "$client_secret" "${check_args[@]}"
base_url=$backend_base_url
token_url=$backend_token_url
echo "back end: $base_url"
# Its request lines, as they come (a background job sees the coprocess's output only as a copy).
exec {backend_out}<&"${BACKEND[0]}"
sed -u 's/^/[back end] /' <&"$backend_out" >&2 &

cat >"$work/Info.json" <<'JSON'
{
  "CFBundleIdentifier": "com.example.zentavo-demo",
  "CFBundleShortVersionString": "1.0",
  "CFBundleVersion": "1",
  "LSApplicationQueriesSchemes": ["sileo", "cydia", "zbra", "filza"]
}
JSON

echo "zentavo-host: data folder $work/data"
ZENTAVO_DATA_DIR="$work/data" ZENTAVO_BUNDLE_INFO="$work/Info.json" \
  ZENTAVO_API_KEY="$api_key" ZENTAVO_CLIENT_SECRET="$client_secret" \
  "$build/examples/host-app/zentavo-host" --base-url "$base_url" --token-url "$token_url" \
  --client-id "$client_id" --user-id demo-user "$@"
