#!/usr/bin/env bash
# The real program in a real window on a virtual X display, with SDL's dummy audio driver.
# Usage: run_window_test.sh CASE TARVINOX_BINARY DATA_DIR
#   loading   the loading screen shows image 1; a key sent to the window ends the demo with 0
#   moving    after the loading screen, scene 1 moves (two screenshots differ); a key ends it with 0
#   nodata    started where there is no data/: "could not load image" on stderr, exit status 1
#   whole     plays from the loading screen to its end by itself and exits 0
set -euo pipefail

case_name="$1"
binary="$(realpath "$2")"
data_dir="$(realpath "$3")"
work="$(mktemp -d /tmp/tarvinox-window-XXXXXX)"
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy

fail() { echo "FAIL: $*" >&2; exit 1; }

# Runs the body on a fresh virtual display; the body sees DISPLAY.
on_display() {
    xvfb-run -a -s "-screen 0 1280x1024x24" bash -c "$1"
}

case "$case_name" in
nodata)
    cd "$work"
    set +e
    on_display "'$binary' 2>'$work/stderr'"
    status=$?
    set -e
    [ "$status" -eq 1 ] || fail "exit status $status, expected 1"
    grep -q "could not load image" "$work/stderr" || fail "no 'could not load image' on stderr: $(cat "$work/stderr")"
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
        diff=$(compare -metric AE "$work/shown.png" "$work/expected.png" null: 2>&1 || true)
        [ "${diff%%.*}" -le 200 ] || fail "the window differs from image 1 in $diff pixels"
    else
        diff=$(compare -metric AE "$work/shot1.png" "$work/shot2.png" null: 2>&1 || true)
        [ "${diff%%.*}" -gt 1000 ] || fail "scene 1 does not move: only $diff pixels differ"
    fi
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
