# Sourced by the scripts that run the local back end (bash).
#
# start_backend EXECUTABLE [ARGS...] starts it on a free loopback port as the coprocess BACKEND
# (its standard error joined to its output) and sets backend_base_url and backend_token_url from
# the line it prints once it serves: "listening on <base URL> (token endpoint <token URL>)".
# stop_backend ends it; call it from the script's exit trap.

start_backend() {
  coproc BACKEND { exec "$@" --port 0 2>&1; }
  local listening
  if ! read -r listening <&"${BACKEND[0]}"; then
    echo "the back end did not start" >&2
    return 1
  fi
  backend_base_url=${listening#listening on }
  backend_base_url=${backend_base_url%% *}
  backend_token_url=${listening##*token endpoint }
  backend_token_url=${backend_token_url%)}
}

stop_backend() {
  if [ -n "${BACKEND_PID:-}" ]; then
    kill "$BACKEND_PID" 2>/dev/null || true
    wait "$BACKEND_PID" 2>/dev/null || true
  fi
}
