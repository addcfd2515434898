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
KIT_EXTRA_DIRS=()   # folders a service had to keep outside $KIT_DIR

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
# (the defaults stop at 2 MB per file). Every mail a script sends is stored,
# as PHP hands it to sendmail, in a file of its own in $TEST_PHP_MAIL. The
# server runs on UTC, as Debian's PHP does by default, whatever the zone of
# the shell or of php.ini: the station's hours are the scripts' to show.
# The opcode cache is off: Debian turns it on for the built-in server, where
# it serves a script the tests rewrite within its revalidation delay (2 s,
# and a same-second rewrite keeps its time stamp) from the old copy.
kit_service_php() {
  local dir=$1 port
  mkdir -p "$dir/www" "$dir/mail"
  cat >"$dir/sendmail" <<SH
#!/bin/sh
cat >"\$(mktemp "$dir/mail/mail.XXXXXX")"
SH
  chmod +x "$dir/sendmail"
  port=$(kit_free_port)
  TZ=UTC php -d opcache.enable=0 -d date.timezone=UTC -d upload_max_filesize=64M -d post_max_size=64M -d sendmail_path="$dir/sendmail" \
    -S "127.0.0.1:$port" -t "$dir/www" >"$dir/php.log" 2>&1 </dev/null &
  kit_track $!
  kit_wait_port "$port"
  export TEST_PHP_URL="http://127.0.0.1:$port"
  export TEST_PHP_ROOT="$dir/www"
  export TEST_PHP_MAIL="$dir/mail"
}
KIT_SERVICES+=(php)

# Icecast 2 with one live MP3 mount fed by ffmpeg (a 440 Hz tone): tests read
# its status pages and admin calls at $TEST_ICECAST_URL, the mount being
# $TEST_ICECAST_MOUNT. Passwords are new for every run.
#
# icecast2 refuses to run as root: as root it drops to the Debian user
# icecast2:icecast (<changeowner>), so its folder lives outside the kit's
# private folder, which that user could not enter.
kit_service_icecast() {
  local dir port admin source pidfile changeowner= i live=0
  dir=$(mktemp -d /tmp/ondi-icecast.XXXXXX)
  KIT_EXTRA_DIRS+=("$dir")
  mkdir -p "$dir/log"
  port=$(kit_free_port)
  admin=$(od -An -tx1 -N12 /dev/urandom | tr -d ' \n')
  source=$(od -An -tx1 -N12 /dev/urandom | tr -d ' \n')
  pidfile="$dir/icecast.pid"
  if [ "$(id -u)" = 0 ]; then
    changeowner='<changeowner><user>icecast2</user><group>icecast</group></changeowner>'
  fi
  cat >"$dir/icecast.xml" <<XML
<icecast>
  <location>test</location><admin>test@localhost</admin><hostname>127.0.0.1</hostname>
  <limits><clients>50</clients><sources>5</sources><queue-size>524288</queue-size>
    <client-timeout>30</client-timeout><header-timeout>15</header-timeout><source-timeout>10</source-timeout>
    <burst-on-connect>1</burst-on-connect><burst-size>65535</burst-size></limits>
  <authentication><source-password>$source</source-password><relay-password>$source</relay-password>
    <admin-user>admin</admin-user><admin-password>$admin</admin-password></authentication>
  <listen-socket><port>$port</port><bind-address>127.0.0.1</bind-address></listen-socket>
  <fileserve>1</fileserve>
  <paths><basedir>/usr/share/icecast2</basedir><logdir>$dir/log</logdir>
    <webroot>/usr/share/icecast2/web</webroot><adminroot>/usr/share/icecast2/admin</adminroot>
    <pidfile>$pidfile</pidfile><alias source="/" destination="/status.xsl"/></paths>
  <logging><accesslog>access.log</accesslog><errorlog>error.log</errorlog><loglevel>3</loglevel></logging>
  <security><chroot>0</chroot>$changeowner</security>
  <mount type="normal"><mount-name>/utf8</mount-name><charset>UTF-8</charset></mount>
</icecast>
XML
  chmod 600 "$dir/icecast.xml"
  if [ -n "$changeowner" ]; then chown -R icecast2:icecast "$dir"; fi

  # -b: icecast forks into the background and writes its pid to the pidfile.
  icecast2 -b -c "$dir/icecast.xml" >"$dir/start.log" 2>&1 </dev/null
  for i in $(seq 1 100); do
    [ -s "$pidfile" ] && break
    sleep 0.1
  done
  if [ ! -s "$pidfile" ]; then
    echo "test kit: icecast2 did not start:" >&2
    cat "$dir/start.log" "$dir/log/error.log" >&2 2>/dev/null || true
    return 1
  fi
  kit_track "$(cat "$pidfile")"
  kit_wait_port "$port"

  # Two live mounts: /live takes its titles in Latin-1, /utf8 in UTF-8.
  local montage
  for montage in live utf8; do
    ffmpeg -nostdin -hide_banner -loglevel warning -re \
      -f lavfi -i "sine=frequency=440:sample_rate=44100" -ac 2 \
      -c:a libmp3lame -b:a 64k -content_type audio/mpeg -ice_name "Ondivelkaster test" \
      -f mp3 "icecast://source:$source@127.0.0.1:$port/$montage" >"$dir/ffmpeg-$montage.log" 2>&1 </dev/null &
    kit_track $!
  done

  # The mounts count once icecast lists them (it can lag the connection).
  for montage in live utf8; do
    live=0
    for i in $(seq 1 100); do
      if curl -sf -u "admin:$admin" "http://127.0.0.1:$port/admin/listmounts" 2>/dev/null \
          | grep -q "mount=\"/$montage\""; then
        live=1
        break
      fi
      sleep 0.1
    done
    if [ "$live" = 0 ]; then
      echo "test kit: the icecast mount /$montage did not go live:" >&2
      cat "$dir/ffmpeg-$montage.log" >&2
      return 1
    fi
  done

  export TEST_ICECAST_URL="http://127.0.0.1:$port"
  export TEST_ICECAST_MOUNT=/live
  export TEST_ICECAST_MOUNT_UTF8=/utf8
  export TEST_ICECAST_ADMIN_USER=admin
  export TEST_ICECAST_ADMIN_PASSWORD=$admin
  export TEST_ICECAST_SOURCE_PASSWORD=$source
}
KIT_SERVICES+=(icecast)

# A private PulseAudio daemon with no sound hardware: a null sink
# ($TEST_PULSE_NULL_SINK; its monitor is a loopback capture device) and a
# sine source ($TEST_PULSE_SINE_SOURCE at $TEST_PULSE_SINE_FREQ Hz). Clients
# reach it through $PULSE_SERVER only, so a desktop daemon on the same
# machine is never touched.
#
# As root the daemon runs in user mode with its own HOME and runtime folder
# (system mode refuses root clients). It stays in the foreground so its pid
# is the one started here. Clients do not share its HOME, hence no common
# cookie: the socket takes anonymous clients, and only this user can reach
# it inside the kit's private folder. The idle null sink can take about 2 s to deliver
# its first data: tests record by byte count, not by wall time.
kit_service_pulse() {
  local dir=$1 i
  mkdir -p -m 700 "$dir/run" "$dir/home"
  export TEST_PULSE_NULL_SINK=ondi_null
  export TEST_PULSE_SINE_SOURCE=ondi_sine
  export TEST_PULSE_SINE_FREQ=440
  cat >"$dir/default.pa" <<PA
load-module module-native-protocol-unix socket=$dir/native auth-anonymous=1
load-module module-null-sink sink_name=$TEST_PULSE_NULL_SINK sink_properties=device.description=Ondi_null
load-module module-sine-source source_name=$TEST_PULSE_SINE_SOURCE rate=44100 frequency=$TEST_PULSE_SINE_FREQ
set-default-sink $TEST_PULSE_NULL_SINK
set-default-source $TEST_PULSE_SINE_SOURCE
PA
  HOME="$dir/home" XDG_RUNTIME_DIR="$dir/run" XDG_CONFIG_HOME="$dir/home/.config" \
    pulseaudio --daemonize=no --exit-idle-time=-1 -n --disallow-exit --use-pid-file=no \
      --system=no --file="$dir/default.pa" --log-target=file:"$dir/pulse.log" \
      >"$dir/start.log" 2>&1 </dev/null &
  kit_track $!
  export PULSE_SERVER="unix:$dir/native"
  for i in $(seq 1 100); do
    if pactl info >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  echo "test kit: the PulseAudio daemon did not start:" >&2
  cat "$dir/start.log" "$dir/pulse.log" >&2 2>/dev/null || true
  return 1
}
KIT_SERVICES+=(pulse)

# An FTP server (pyftpdlib, tests/support/ftp_server.py) with faults a test
# can ask for: each user name logs in with $TEST_FTP_PASSWORD into its own
# folder $TEST_FTP_ROOT/<user>; the user's commands land in
# $TEST_FTP_STATE/<user>.log and its faults are read from
# $TEST_FTP_STATE/<user>.json (see the script). The system python3 carries
# pyftpdlib (PATH may lead to another one).
kit_service_ftp() {
  local dir=$1 port password
  mkdir -p "$dir/root" "$dir/state"
  port=$(kit_free_port)
  password=$(od -An -tx1 -N8 /dev/urandom | tr -d ' \n')
  /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/../tests/support/ftp_server.py" \
    "$port" "$dir/root" "$dir/state" "$password" >"$dir/ftp.log" 2>&1 </dev/null &
  kit_track $!
  kit_wait_port "$port"
  export TEST_FTP_HOST=127.0.0.1
  export TEST_FTP_PORT=$port
  export TEST_FTP_PASSWORD=$password
  export TEST_FTP_ROOT="$dir/root"
  export TEST_FTP_STATE="$dir/state"
}
KIT_SERVICES+=(ftp)

# Starts a virtual X display of the given size for the kit, its files in the
# given folder, and sets KIT_XVFB_DISPLAY to its name (":N"); not in a
# subshell, which would lose its pid. Xvfb picks a free display number itself
# and writes it on the given pipe.
kit_start_xvfb() {
  local dir=$1 size=$2 i
  rm -f "$dir/display"
  # shellcheck disable=SC2086 # the options are words
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp ${KIT_XVFB_OPTIONS:-} 3>"$dir/display" >"$dir/xvfb.log" 2>&1 </dev/null &
  kit_track $!
  for i in $(seq 1 100); do
    if [ -s "$dir/display" ]; then break; fi
    sleep 0.1
  done
  if [ ! -s "$dir/display" ]; then
    echo "test kit: Xvfb did not start at $size:" >&2
    cat "$dir/xvfb.log" >&2
    return 1
  fi
  KIT_XVFB_DISPLAY=":$(tr -d ' \n' <"$dir/display")"
}

# A virtual X display for the tests of windows that X11 must place (the
# counters window): they run on xcb at $TEST_X_DISPLAY and skip without it.
kit_service_xvfb() {
  kit_start_xvfb "$1" 1280x1024 || return 1
  export TEST_X_DISPLAY=$KIT_XVFB_DISPLAY
}
KIT_SERVICES+=(xvfb)

# Desktops framed by a real window manager (openbox), with strips kept for
# panels as operators have them: one display for each desktop of
# KIT_DESKTOPS, at $TEST_WM_DISPLAY_<name>. Each entry is its name, the
# screen's size, the strips kept on its top, bottom, left and right edges,
# and, for a desktop of several monitors, each monitor (the first is the
# primary). The strips are the window manager's own margins on the edges of
# the whole screen, so the work area it announces (_NET_WORKAREA) leaves
# them out.
KIT_DESKTOPS=(
  "1024x768 1024x768 0,40,0,0"
  "1280x1024 1280x1024 0,40,0,0"
  "top_panel 1024x768 32,0,0,0"
  "left_panel 1024x768 0,0,48,0"
  # Side by side, of different heights: the strip lies under the taller.
  "two_monitors 2304x1024 0,40,0,0 1024x768+0+0,1280x1024+1024+0"
)

# Splits a monitor's "WxH+X+Y" into KIT_MON_W, KIT_MON_H, KIT_MON_X, KIT_MON_Y.
kit_monitor() {
  local m=$1
  KIT_MON_W=${m%%x*}
  m=${m#*x}
  KIT_MON_H=${m%%+*}
  m=${m#*+}
  KIT_MON_X=${m%%+*}
  KIT_MON_Y=${m#*+}
}

# The monitors of a display with one RandR output: the output shows the
# first monitor, the screen then grows to hold the others, each a monitor of
# its own (RandR 1.5), so X, Xinerama, the window manager and Qt all see
# them.
kit_monitors() {
  local affichage=$1 taille=$2 liste=$3 premier n=0 m
  premier=${liste%%,*}
  kit_monitor "$premier"
  DISPLAY=$affichage xrandr --newmode kit-first 60 "$KIT_MON_W" $((KIT_MON_W + 16)) $((KIT_MON_W + 32)) \
    $((KIT_MON_W + 48)) "$KIT_MON_H" $((KIT_MON_H + 1)) $((KIT_MON_H + 2)) $((KIT_MON_H + 3)) || return 1
  DISPLAY=$affichage xrandr --addmode screen kit-first || return 1
  DISPLAY=$affichage xrandr --output screen --mode kit-first --pos "${KIT_MON_X}x${KIT_MON_Y}" --primary || return 1
  DISPLAY=$affichage xrandr --fb "$taille" || return 1
  for m in ${liste//,/ }; do
    n=$((n + 1))
    [ "$n" = 1 ] && continue
    kit_monitor "$m"
    DISPLAY=$affichage xrandr --setmonitor "kit-$n" \
      "$KIT_MON_W/$((KIT_MON_W / 4))x$KIT_MON_H/$((KIT_MON_H / 4))+$KIT_MON_X+$KIT_MON_Y" none || return 1
  done
}

kit_service_desktops() {
  local dir=$1 entree nom taille marges moniteurs haut bas gauche droite d i aire attendue affichage
  for entree in "${KIT_DESKTOPS[@]}"; do
    read -r nom taille marges moniteurs <<<"$entree"
    IFS=, read -r haut bas gauche droite <<<"$marges"
    d="$dir/$nom"
    mkdir -p "$d/cache" "$d/config"
    cat >"$d/rc.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <margins><top>$haut</top><bottom>$bas</bottom><left>$gauche</left><right>$droite</right></margins>
  <desktops><number>1</number></desktops>
</openbox_config>
XML
    # Kept as it is set up when its clients come and go.
    KIT_XVFB_OPTIONS=-noreset kit_start_xvfb "$d" "$taille" || return 1
    affichage=$KIT_XVFB_DISPLAY
    if [ -n "$moniteurs" ] && ! kit_monitors "$affichage" "$taille" "$moniteurs" >"$d/xrandr.log" 2>&1; then
      echo "test kit: the monitors of $nom could not be set:" >&2
      cat "$d/xrandr.log" >&2
      return 1
    fi
    DISPLAY=$affichage XDG_CACHE_HOME="$d/cache" XDG_CONFIG_HOME="$d/config" \
      openbox --sm-disable --config-file "$d/rc.xml" >"$d/openbox.log" 2>&1 </dev/null &
    kit_track $!
    # The desktop is ready once the window manager announces the work area
    # without the strips.
    attendue="= $gauche, $haut, $(( ${taille%x*} - gauche - droite )), $(( ${taille#*x} - haut - bas ))"
    for i in $(seq 1 100); do
      aire=$(DISPLAY=$affichage xprop -root _NET_WORKAREA 2>/dev/null || true)
      case "$aire" in *"$attendue"*) break ;; esac
      sleep 0.1
    done
    case "$aire" in
      *"$attendue"*) ;;
      *)
        echo "test kit: openbox did not reserve the strips of $nom ($aire, not $attendue):" >&2
        cat "$d/openbox.log" >&2
        return 1
        ;;
    esac
    export "TEST_WM_DISPLAY_$nom=$affichage"
  done
}
KIT_SERVICES+=(desktops)

kit_stop() {
  local pid i alive dir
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
  for dir in "${KIT_EXTRA_DIRS[@]}"; do rm -rf "$dir"; done
  KIT_EXTRA_DIRS=()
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
