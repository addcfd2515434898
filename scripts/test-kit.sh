# The test kit: sourced by scripts/test. It starts the servers the tests talk
# to on free loopback ports, each in a private temporary folder, exports their
# addresses to the tests, and stops them by their process ids when the script
# ends, whether the tests passed or not.
#
# A service is a function kit_service_<name> that starts one server, records
# its pid with kit_track and exports the variables its tests read; list it in
# KIT_SERVICES. Tests that need a variable that is not set skip with a clear
# message, so they also run outside the kit.

KIT_SERVICES=()
KIT_PIDS=()
KIT_DIR=

kit_track() { KIT_PIDS+=("$1"); }

# A free TCP port on 127.0.0.1.
kit_free_port() {
  /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

# Waits until something accepts connections on 127.0.0.1:$1 (at most ~10 s).
kit_wait_port() {
  local port=$1 i
  for i in $(seq 1 100); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then return 0; fi
    sleep 0.1
  done
  echo "test kit: nothing answers on 127.0.0.1:$port" >&2
  return 1
}

# The PHP built-in server for the companion scripts: tests drop a script in
# $TEST_PHP_ROOT and fetch it from $TEST_PHP_URL. Uploads up to 64 MB pass
# (the defaults stop at 2 MB per file).
kit_service_php() {
  local dir=$1 port
  mkdir -p "$dir/www"
  port=$(kit_free_port)
  php -d upload_max_filesize=64M -d post_max_size=64M -S "127.0.0.1:$port" -t "$dir/www" \
    >"$dir/php.log" 2>&1 </dev/null &
  kit_track $!
  kit_wait_port "$port"
  export TEST_PHP_URL="http://127.0.0.1:$port"
  export TEST_PHP_ROOT="$dir/www"
}
KIT_SERVICES+=(php)

kit_stop() {
  local pid i alive
  for pid in "${KIT_PIDS[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for i in $(seq 1 50); do
    alive=0
    for pid in "${KIT_PIDS[@]}"; do kill -0 "$pid" 2>/dev/null && alive=1; done
    [ "$alive" = 0 ] && break
    sleep 0.1
  done
  for pid in "${KIT_PIDS[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  KIT_PIDS=()
  if [ -n "$KIT_DIR" ] && [ -d "$KIT_DIR" ]; then rm -rf "$KIT_DIR"; fi
}

kit_start() {
  KIT_DIR=$(mktemp -d /tmp/ondi-kit.XXXXXX)
  chmod 700 "$KIT_DIR"
  trap kit_stop EXIT
  trap 'exit 130' INT TERM
  # A private runtime folder and Qt without a display for every test.
  mkdir -m 700 "$KIT_DIR/run"
  export XDG_RUNTIME_DIR="$KIT_DIR/run"
  export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
  export ONDI_TEST_KIT=1
  local service
  for service in "${KIT_SERVICES[@]}"; do
    mkdir -p "$KIT_DIR/$service"
    "kit_service_$service" "$KIT_DIR/$service"
  done
}
