#!/usr/bin/env bash
# The real program in a real window on a virtual X display, with SDL's dummy audio driver.
# Usage: run_window_test.sh CASE TARVINOX_BINARY DATA_DIR
#   loading   the loading screen shows image 1; a key sent to the window ends the demo with 0
#   moving    after the loading screen, scene 1 moves (two screenshots differ); a key ends it with 0
#   nodata    started with no data in any folder it searches: "could not load image" on stderr,
#             then the file and the folders searched; exit status 1
#   fullscreen  --fullscreen: the window covers the desktop, image 1 at the largest whole multiple,
#             centred, black borders; a key ends it with 0
#   scale     --scale 2: a 640x480 window showing image 1 at twice its size; a key ends it with 0;
#             --scale 5 on a 1280x1024 desktop: a 1280x960 window (the largest that fits) and one
#             line saying so
#   signal    SIGINT, then SIGTERM, two seconds into the seven-second title card: the program
#             ends at once (well before the card would), cleanly, with 0
#   install   cmake --install into a temporary prefix: program, data, desktop entry, icons,
#             metainfo, manual page; the installed program, started from another folder without
#             a sound device, shows image 1 from its installed data, plays on into the scenes,
#             and a key ends it with 0
#   elsewhere the program as it lies (an unpacked or installed release), started from a new
#             folder without a sound device, finds DATA_DIR by itself: it shows image 1 from
#             there, plays on into the scenes, and a key ends it with 0. RUNNER (e.g. wine) is
#             put before the program, KEY (default space) is the key sent.
#   whole     plays from the loading screen to its end by itself and exits 0
#   stderrclosed  started with standard error closed and two warnings to write (a window too
#             large for the desktop, no soundtrack): the window still opens and a key ends it
#             with 0 within 3 s
#   pipes     a named pipe for an image: "could not load image" and the pipe named, exit 1
#             within 5 s; a named pipe for the soundtrack: the demo plays without music, says
#             why, and SIGTERM ends it with 0 within 2 s
#   destroyed another program destroys the window in scene 1: one line saying so, exit 0
#             within 2 s
#   stalledsound  PulseAudio (with a null sink, started here) plays the demo and is then
#             stopped: a key, SIGTERM or SIGINT still ends the program with 0 within 2 s; so
#             does SIGINT during the final fade (SHORT_SONG writes a soundtrack that gets
#             there in half a minute), stalled or not. Skipped (77) without PulseAudio.
set -euo pipefail

case_name="$1"
binary="$(realpath "$2")"
runner="${RUNNER:-}"
data_dir="$(realpath "$3")"
work="$(mktemp -d /tmp/tarvinox-window-XXXXXX)"
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy

fail() { echo "FAIL: $*" >&2; exit 1; }

# Prints the demo's window once it is up (waiting at most TENTHS tenths of a second).
wait_window() {
    local win
    for i in $(seq 1 "$1"); do
        win=$(xdotool search --name '^Tarvinox$' 2>/dev/null | tail -n1 || true)
        [ -n "$win" ] && { echo "$win"; return 0; }
        sleep 0.1
    done
    return 1
}

# True once process PID has ended, within TENTHS tenths of a second.
ended_within() {
    for i in $(seq 1 "$2"); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.1
    done
    ! kill -0 "$1" 2>/dev/null
}

declare -f wait_window ended_within >"$work/helpers.sh"

# The count of differing pixels that compare -metric AE gives, as a whole number: it writes
# large counts in exponent form (1.2288e+06).
pixels_differing() {
    local said
    said=$(compare -metric AE "$1" "$2" null: 2>&1 || true)
    printf '%.0f' "${said%% *}" 2>/dev/null || echo "$said"
}

# Runs the body on a fresh virtual display (SCREEN wide and high); the body sees DISPLAY.
# xvfb-run -a takes the first free display from its start number on; two that start at once
# from the same number can pick the same one, so the cases that run beside others start apart.
SCREEN=1280x1024
case "$case_name" in
fullscreen) servernum=140 ;;
scale) servernum=150 ;;
signal) servernum=170 ;;
stderrclosed) servernum=190 ;;
pipes) servernum=200 ;;
destroyed) servernum=210 ;;
stalledsound) servernum=220 ;;
install) servernum=160 ;;
elsewhere) servernum=180 ;;
whole) servernum=130 ;;
*) servernum=99 ;;
esac
on_display() {
    xvfb-run -a -n "$servernum" -s "-screen 0 ${SCREEN}x24" bash -c "$1"
}

# Plays BINARY with the given arguments from FOLDER on a fresh display: waits for its window,
# takes a screenshot of the window after 2 s (shot1.png) and, when LATER is set, another LATER
# seconds after that (shot2.png); then sends a key and waits for the exit. Writes the window's
# size to geometry, the exit status to status and standard error to stderr.
play_and_shoot() {
    local folder="$1" program="$2"
    shift 2
    cat >"$work/body.sh" <<BODY
set -euo pipefail
cd '$folder'
$runner '$program' $* 2>'$work/stderr' &
pid=\$!
for i in \$(seq 1 100); do
    win=\$(xdotool search --name '^Tarvinox\$' 2>/dev/null | tail -n1 || true)
    [ -n "\$win" ] && break
    sleep 0.1
done
[ -n "\$win" ] || { echo "no window" >&2; kill \$pid; exit 2; }
sleep 2
# SDL may make the window anew while it sets up its renderer: look it up again.
win=\$(xdotool search --name '^Tarvinox\$' | tail -n1)
xwininfo -id "\$win" | awk '/Width:/ {w=\$2} /Height:/ {h=\$2} END {print w "x" h}' >'$work/geometry'
import -window "\$win" '$work/shot1.png'
if [ -n '${LATER:-}' ]; then
    sleep '${LATER:-0}'
    import -window "\$win" '$work/shot2.png'
fi
xdotool key --window "\$win" '${KEY:-space}'
for i in \$(seq 1 150); do
    kill -0 \$pid 2>/dev/null || break
    sleep 0.1
done
wait \$pid
echo "exit \$?" >'$work/status'
BODY
    on_display "bash '$work/body.sh'" || true
    [ -f "$work/status" ] || fail "the demo did not run to its exit: $(cat "$work/stderr" 2>/dev/null)"
    [ "$(cat "$work/status")" = "exit 0" ] || fail "$(cat "$work/status"), expected exit 0: $(cat "$work/stderr")"
}

# Checks that SHOT shows image 1 of DATA scaled by FACTOR at (LEFT, TOP), black around it.
expect_card() {
    local shot="$1" data="$2" left="$3" top="$4" factor="$5"
    local width height
    read -r width height < <(identify -format "%w %h\n" "$shot")
    convert "$shot" -crop "$((320 * factor))x$((240 * factor))+$left+$top" +repage -sample 320x240 "$work/shown.png"
    # ImageMagick keeps a bottom-up TGA as it is stored unless told to orient it.
    convert "tga:$data/data1.dat" -auto-orient "$work/expected.png"
    local diff
    diff=$(pixels_differing "$work/shown.png" "$work/expected.png")
    [ "${diff%%.*}" -le 200 ] || fail "the picture differs from image 1 in $diff pixels"
    # The borders: everything outside the picture is black.
    convert "$shot" -fill black -draw "rectangle $left,$top $((left + 320 * factor - 1)),$((top + 240 * factor - 1))" \
        "$work/borders.png"
    local brightest
    brightest=$(convert "$work/borders.png" -format "%[fx:maxima]" info:)
    [ "$brightest" = "0" ] || fail "the borders are not black (brightest $brightest)"
    echo "$width $height"
}

# Plays PROGRAM from a new folder without a sound device: it shows image 1 of DATA (which it
# must find by itself), scaled by a whole factor and centred, then moves on into the scenes.
play_elsewhere() {
    local program="$1" data="$2"
    mkdir -p "$work/elsewhere"
    LATER=8 play_and_shoot "$work/elsewhere" "$program" --silent
    [ -n "$runner" ] || [ ! -s "$work/stderr" ] || fail "stderr: $(cat "$work/stderr")"
    read -r width height < <(identify -format "%w %h\n" "$work/shot1.png")
    factor=$((width / 320))
    expect_card "$work/shot1.png" "$data" $(((width - 320 * factor) / 2)) \
        $(((height - 240 * factor) / 2)) "$factor" >/dev/null
    diff=$(pixels_differing "$work/shot1.png" "$work/shot2.png")
    [ "${diff%%.*}" -gt 1000 ] || fail "no scene after the title card: only $diff pixels differ"
}

case "$case_name" in
nodata)
    # The program alone in a folder: no data beside it, none installed beside it, none in the
    # working folder.
    mkdir -p "$work/bin" "$work/elsewhere"
    cp "$binary" "$work/bin/tarvinox"
    cd "$work/elsewhere"
    set +e
    on_display "'$work/bin/tarvinox' 2>'$work/stderr'"
    status=$?
    set -e
    [ "$status" -eq 1 ] || fail "exit status $status, expected 1"
    [ "$(sed -n 1p "$work/stderr")" = "tarvinox: could not load image" ] ||
        fail "no 'tarvinox: could not load image' on stderr: $(cat "$work/stderr")"
    expected="tarvinox: cannot read $work/elsewhere/data/data1.dat; data folders searched: $work/elsewhere/data, $work/bin/data, $work/share/tarvinox/data (see tarvinox --help)"
    [ "$(sed -n 2p "$work/stderr")" = "$expected" ] || fail "second line: $(sed -n 2p "$work/stderr")"
    ;;
fullscreen)
    # 1400x1050 holds 320x240 four times over (1280x960), with borders on all four sides.
    SCREEN=1400x1050
    play_and_shoot "$work" "$binary" --fullscreen --data "'$data_dir'"
    [ "$(cat "$work/geometry")" = "1400x1050" ] || fail "window $(cat "$work/geometry"), expected 1400x1050"
    expect_card "$work/shot1.png" "$data_dir" 60 45 4 >/dev/null
    ;;
scale)
    play_and_shoot "$work" "$binary" --scale 2 --data "'$data_dir'"
    [ "$(cat "$work/geometry")" = "640x480" ] || fail "window $(cat "$work/geometry"), expected 640x480"
    expect_card "$work/shot1.png" "$data_dir" 0 0 2 >/dev/null
    play_and_shoot "$work" "$binary" --scale 5 --data "'$data_dir'"
    [ "$(cat "$work/geometry")" = "1280x960" ] || fail "window $(cat "$work/geometry"), expected 1280x960"
    expected="tarvinox: a window at 5 times 320x240 (1600x1200) does not fit the desktop's 1280x1024; it opens at 4 times (1280x960)"
    [ "$(cat "$work/stderr")" = "$expected" ] || fail "stderr: $(cat "$work/stderr")"
    ;;
signal)
    for signal in INT TERM; do
        cat >"$work/body.sh" <<BODY
set -euo pipefail
# A job started from a script ignores SIGINT unless told otherwise.
env --default-signal=INT '$binary' --data '$data_dir' 2>'$work/stderr' &
pid=\$!
for i in \$(seq 1 100); do
    win=\$(xdotool search --name '^Tarvinox\$' 2>/dev/null | head -n1 || true)
    [ -n "\$win" ] && break
    sleep 0.1
done
[ -n "\$win" ] || { echo "no window" >&2; kill \$pid; exit 2; }
sleep 2
kill -$signal \$pid
# The card would hold on for five more seconds.
for i in \$(seq 1 20); do
    kill -0 \$pid 2>/dev/null || break
    sleep 0.1
done
kill -0 \$pid 2>/dev/null && { echo "still running 2 s after SIG$signal" >&2; kill -KILL \$pid; }
wait \$pid && status=0 || status=\$?
echo "exit \$status" >'$work/status'
BODY
        rm -f "$work/status"
        on_display "bash '$work/body.sh'" || fail "SIG$signal during the title card: $(cat "$work/stderr" 2>/dev/null)"
        [ "$(cat "$work/status")" = "exit 0" ] || fail "SIG$signal: $(cat "$work/status"), expected exit 0"
        [ ! -s "$work/stderr" ] || fail "SIG$signal: stderr: $(cat "$work/stderr")"
    done
    ;;
install)
    build="$(dirname "$binary")"
    prefix="$work/prefix"
    cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || fail "install: $(cat "$work/install.log")"
    [ -x "$prefix/bin/tarvinox" ] || fail "no bin/tarvinox"
    for n in $(seq 1 29); do
        cmp -s "$data_dir/data$n.dat" "$prefix/share/tarvinox/data/data$n.dat" || fail "share/tarvinox/data/data$n.dat"
    done
    entry="$prefix/share/applications/tarvinox.desktop"
    grep -qx "Exec=\"$prefix/bin/tarvinox\"" "$entry" || fail "the desktop entry: $(cat "$entry")"
    grep -qx "Icon=tarvinox" "$entry" || fail "the desktop entry names no icon"
    # The icon at every size is the same mark, drawn for that size: each sampled down to 16 px
    # is the 16 px icon.
    icons="$prefix/share/icons/hicolor"
    for size in 16 32 48 64 128 256; do
        icon="$icons/${size}x${size}/apps/tarvinox.png"
        [ "$(identify -format "%w %h" "$icon")" = "$size $size" ] || fail "no ${size}x${size} icon"
        convert "$icon" -sample 16x16 "$work/icon16.png"
        error=$(compare -metric RMSE "$work/icon16.png" "$icons/16x16/apps/tarvinox.png" null: 2>&1 |
            sed 's/.*(\(.*\))/\1/' || true)
        awk -v e="$error" 'BEGIN { exit !(e < 0.03) }' || fail "the ${size}x${size} icon is not the mark (error $error)"
    done
    metainfo="$(find "$prefix/share/metainfo" -name '*.metainfo.xml')"
    grep -q "<binary>tarvinox</binary>" "$metainfo" || fail "no metainfo naming the program"
    grep -q "$prefix/share/tarvinox/data" "$prefix/share/man/man6/tarvinox.6" ||
        fail "the manual page does not name the installed data folder"

    # Played from another folder, without a sound device: the data comes from the install.
    play_elsewhere "$prefix/bin/tarvinox" "$prefix/share/tarvinox/data"
    ;;
elsewhere)
    play_elsewhere "$binary" "$data_dir"
    ;;
loading | moving)
    ln -s "$data_dir" "$work/data"
    cat >"$work/body.sh" <<BODY
set -euo pipefail
cd '$work'
'$binary' 2>'$work/stderr' &
pid=\$!
# Wait for the window.
for i in \$(seq 1 100); do
    win=\$(xdotool search --name '^Tarvinox\$' 2>/dev/null | head -n1 || true)
    [ -n "\$win" ] && break
    sleep 0.1
done
[ -n "\$win" ] || { echo "no window" >&2; kill \$pid; exit 2; }
if [ '$case_name' = loading ]; then
    sleep 2
    import -window "\$win" '$work/shot1.png'
else
    sleep 10
    import -window "\$win" '$work/shot1.png'
    sleep 2
    import -window "\$win" '$work/shot2.png'
fi
xdotool key --window "\$win" space
for i in \$(seq 1 100); do
    kill -0 \$pid 2>/dev/null || break
    sleep 0.1
done
wait \$pid
echo "exit \$?" >'$work/status'
BODY
    on_display "bash '$work/body.sh'" || true
    [ -f "$work/status" ] || fail "the demo did not run to its exit: $(cat "$work/stderr" 2>/dev/null)"
    [ "$(cat "$work/status")" = "exit 0" ] || fail "$(cat "$work/status"), expected exit 0"
    if [ "$case_name" = loading ]; then
        # The window shows image 1 scaled by a whole factor: scale it back and compare.
        size=$(identify -format "%w %h" "$work/shot1.png")
        set -- $size
        factor=$(( $1 / 320 ))
        [ "$factor" -ge 1 ] || fail "window narrower than 320: $size"
        convert "$work/shot1.png" -gravity center -crop "$((320 * factor))x$((240 * factor))+0+0" +repage \
            -sample 320x240 "$work/shown.png"
        # ImageMagick keeps a bottom-up TGA as it is stored unless told to orient it.
        convert "tga:$data_dir/data1.dat" -auto-orient "$work/expected.png"
        diff=$(pixels_differing "$work/shown.png" "$work/expected.png")
        [ "${diff%%.*}" -le 200 ] || fail "the window differs from image 1 in $diff pixels"
    else
        diff=$(pixels_differing "$work/shot1.png" "$work/shot2.png")
        [ "${diff%%.*}" -gt 1000 ] || fail "scene 1 does not move: only $diff pixels differ"
    fi
    ;;
stderrclosed)
    # No data29.dat: the soundtrack line is written; --scale 5 writes the window's line too.
    mkdir -p "$work/data"
    for n in $(seq 1 28); do ln -s "$data_dir/data$n.dat" "$work/data/data$n.dat"; done
    cat >"$work/body.sh" <<BODY
set -uo pipefail
. '$work/helpers.sh'
cd '$work'
'$binary' --scale 5 2>&- &
pid=\$!
win=\$(wait_window 100 || true)
[ -n "\$win" ] || { echo "no window" >&2; kill -KILL \$pid; exit 2; }
sleep 1
xdotool key --window "\$win" space
# The title card holds on to its seven seconds; then the key ends the demo.
ended_within \$pid 90 || { echo "still running 9 s after a key" >&2; kill -KILL \$pid; }
wait \$pid
echo "exit \$?" >'$work/status'
BODY
    on_display "bash '$work/body.sh'" || true
    [ -f "$work/status" ] || fail "standard error closed: the demo did not run to its exit"
    [ "$(cat "$work/status")" = "exit 0" ] || fail "standard error closed: $(cat "$work/status"), expected exit 0"
    ;;
pipes)
    # An image that is a named pipe: the loading stops at it, at once.
    mkdir -p "$work/image/data"
    for n in $(seq 1 29); do ln -s "$data_dir/data$n.dat" "$work/image/data/data$n.dat"; done
    rm "$work/image/data/data7.dat"
    mkfifo "$work/image/data/data7.dat"
    cd "$work/image"
    started=$(date +%s%N)
    set +e
    on_display "timeout -k 5 20 '$binary' 2>'$work/stderr'"
    status=$?
    set -e
    took=$((($(date +%s%N) - started) / 1000000))
    [ "$status" -eq 1 ] || fail "an image that is a named pipe: exit status $status, expected 1: $(cat "$work/stderr")"
    [ "$took" -lt 5000 ] || fail "an image that is a named pipe: the program took $took ms to end"
    expected="tarvinox: could not load image
tarvinox: cannot read $work/image/data/data7.dat (a named pipe, not a file)"
    [ "$(cat "$work/stderr")" = "$expected" ] || fail "an image that is a named pipe: stderr: $(cat "$work/stderr")"

    # The soundtrack a named pipe: the demo plays on without music, and a signal ends it.
    mkdir -p "$work/music/data"
    for n in $(seq 1 28); do ln -s "$data_dir/data$n.dat" "$work/music/data/data$n.dat"; done
    mkfifo "$work/music/data/data29.dat"
    cat >"$work/body.sh" <<BODY
set -uo pipefail
. '$work/helpers.sh'
cd '$work/music'
'$binary' 2>'$work/stderr' &
pid=\$!
win=\$(wait_window 100 || true)
[ -n "\$win" ] || { echo "no window" >&2; kill -KILL \$pid; exit 2; }
sleep 1
kill -TERM \$pid
ended_within \$pid 20 || { echo "still running 2 s after SIGTERM" >&2; kill -KILL \$pid; }
wait \$pid
echo "exit \$?" >'$work/status'
BODY
    on_display "bash '$work/body.sh'" || true
    [ -f "$work/status" ] || fail "a soundtrack that is a named pipe: the demo did not run to its exit"
    [ "$(cat "$work/status")" = "exit 0" ] || fail "a soundtrack that is a named pipe: $(cat "$work/status")"
    expected="tarvinox: could not load the soundtrack '$work/music/data/data29.dat' (a named pipe, not a file); playing without music, press a key to end"
    [ "$(cat "$work/stderr")" = "$expected" ] || fail "a soundtrack that is a named pipe: stderr: $(cat "$work/stderr")"
    ;;
destroyed)
    cat >"$work/body.sh" <<BODY
set -uo pipefail
. '$work/helpers.sh'
'$binary' --data '$data_dir' 2>'$work/stderr' &
pid=\$!
win=\$(wait_window 100 || true)
[ -n "\$win" ] || { echo "no window" >&2; kill -KILL \$pid; exit 2; }
sleep 9
win=\$(xdotool search --name '^Tarvinox\$' | tail -n1)
xdotool windowclose "\$win"
ended_within \$pid 20 || { echo "still running 2 s after its window was destroyed" >&2; kill -KILL \$pid; }
wait \$pid
echo "exit \$?" >'$work/status'
BODY
    on_display "bash '$work/body.sh'" || true
    [ -f "$work/status" ] || fail "the demo did not run to its exit: $(cat "$work/stderr" 2>/dev/null)"
    [ "$(cat "$work/status")" = "exit 0" ] || fail "$(cat "$work/status"), expected exit 0: $(cat "$work/stderr")"
    [ "$(cat "$work/stderr")" = "tarvinox: the window was destroyed by another program; the demo ends" ] ||
        fail "stderr: $(cat "$work/stderr")"
    ;;
stalledsound)
    command -v pulseaudio >/dev/null || { echo "SKIP: no pulseaudio"; exit 77; }
    # A sound server of the test's own: a null sink, its socket in the work folder.
    export XDG_RUNTIME_DIR="$work/runtime" PULSE_RUNTIME_PATH="$work/runtime/pulse" HOME="$work/runtime"
    mkdir -p "$PULSE_RUNTIME_PATH"
    chmod 700 "$XDG_RUNTIME_DIR"
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=true --log-target="file:$work/pulse.log" \
        -L module-null-sink -L "module-native-protocol-unix socket=$PULSE_RUNTIME_PATH/native auth-anonymous=1" \
        >/dev/null 2>&1 &
    pulse=$!
    trap 'kill -CONT $pulse 2>/dev/null; kill $pulse 2>/dev/null; wait $pulse 2>/dev/null; rm -rf "$work"' EXIT
    for i in $(seq 1 100); do
        [ -S "$PULSE_RUNTIME_PATH/native" ] && break
        sleep 0.1
    done
    [ -S "$PULSE_RUNTIME_PATH/native" ] || fail "pulseaudio did not start: $(cat "$work/pulse.log" 2>/dev/null)"
    export PULSE_SERVER="unix:$PULSE_RUNTIME_PATH/native" SDL_AUDIODRIVER=pulseaudio PULSE=$pulse

    # WAIT: seconds from the window to the stop (none: no stop); ACTION: key or a signal name,
    # LEAD seconds after the stop. Writes the exit status and the milliseconds the program took
    # to end after the action.
    stall_and_end() {
        local data="$1" wait="$2" stop="$3" action="$4"
        rm -f "$work/status"
        cat >"$work/body.sh" <<BODY
set -uo pipefail
. '$work/helpers.sh'
env --default-signal=INT '$binary' --data '$data' 2>'$work/stderr' &
pid=\$!
win=\$(wait_window 100 || true)
[ -n "\$win" ] || { echo "no window" >&2; kill -KILL \$pid; exit 2; }
sleep $wait
[ '$stop' = stop ] && kill -STOP \$PULSE
sleep 0.3
started=\$(date +%s%N)
case '$action' in
key) xdotool key --window "\$win" space ;;
*) kill -$action \$pid ;;
esac
ended_within \$pid 50 || { echo "still running 5 s after the $action" >&2; kill -KILL \$pid; }
wait \$pid
echo "exit \$? \$(((\$(date +%s%N) - started) / 1000000))" >'$work/status'
kill -CONT \$PULSE
BODY
        on_display "bash '$work/body.sh'" || true
        [ -f "$work/status" ] || fail "$action: the demo did not run to its exit: $(cat "$work/stderr" 2>/dev/null)"
        read -r _ status took <"$work/status"
        [ "$status" = 0 ] || fail "$action, sound server $stop: exit status $status: $(cat "$work/stderr")"
        [ "$took" -le 2000 ] || fail "$action, sound server $stop: the program took $took ms to end"
        [ ! -s "$work/stderr" ] || fail "$action: stderr: $(cat "$work/stderr")"
        echo "$action, sound server $stop, $wait s after the window: ended in $took ms"
    }
    for action in key TERM INT; do
        stall_and_end "$data_dir" 9 stop "$action"
    done

    # The short soundtrack: how long it plays from its window to its end, then SIGINT a
    # quarter of a second before that, in the final fade.
    mkdir -p "$work/short"
    for n in $(seq 1 28); do ln -s "$data_dir/data$n.dat" "$work/short/data$n.dat"; done
    "$SHORT_SONG" "$work/short/data29.dat"
    cat >"$work/body.sh" <<BODY
set -uo pipefail
. '$work/helpers.sh'
'$binary' --data '$work/short' 2>'$work/stderr' &
pid=\$!
win=\$(wait_window 100 || true)
[ -n "\$win" ] || { echo "no window" >&2; kill -KILL \$pid; exit 2; }
started=\$(date +%s%N)
ended_within \$pid 600 || { echo "still running after a minute" >&2; kill -KILL \$pid; }
wait \$pid
echo "exit \$? \$(((\$(date +%s%N) - started) / 1000000))" >'$work/status'
BODY
    on_display "bash '$work/body.sh'" || true
    read -r _ status whole <"$work/status"
    [ "$status" = 0 ] || fail "the short soundtrack: exit status $status: $(cat "$work/stderr")"
    echo "the short soundtrack plays for $whole ms from its window"
    fade=$(awk -v w="$whole" 'BEGIN { printf "%.2f", (w - 250 - 300) / 1000 }')
    stall_and_end "$work/short" "$fade" play INT
    stall_and_end "$work/short" "$fade" stop INT
    ;;
whole)
    ln -s "$data_dir" "$work/data"
    cd "$work"
    set +e
    on_display "timeout 600 '$binary' 2>'$work/stderr'"
    status=$?
    set -e
    [ "$status" -eq 0 ] || fail "exit status $status: $(cat "$work/stderr")"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
echo "PASS: $case_name"
