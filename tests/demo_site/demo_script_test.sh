#!/usr/bin/env bash
# tools/demo.sh, as ./moxilo demo runs it, over loopback: the real demo site and a
# stand-in program that records whether it was started and what answered it.
# Usage: demo_script_test.sh DEMO_SCRIPT DEMO_SITE_PROGRAM
set -uo pipefail
demo_script=$1
site_program=$2

scratch=$(mktemp -d)
occupant_pid=""
cleanup() {
    [ -n "$occupant_pid" ] && kill "$occupant_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

passed=0
failed=0
check() {  # check DESCRIPTION COMMAND...
    if "${@:2}"; then
        passed=$((passed + 1))
    else
        echo "FAILED: $1" >&2
        cat "$scratch/errors" >&2 2>/dev/null
        failed=$((failed + 1))
    fi
}

# The status line of a listing page from 127.0.0.1:PORT, within two seconds.
listing_status() {
    timeout 2 bash -c 'exec 3<>"/dev/tcp/127.0.0.1/$1" || exit 1
        printf "GET /face/ListWithImage.aspx?pn=1 HTTP/1.1\r\nConnection: close\r\n\r\n" >&3
        head -n 1 <&3 | tr -d "\r"' _ "$1" 2>/dev/null
}

# A bin folder with the real site and a program that writes down what answered it.
mkdir "$scratch/bin"
ln -s "$(realpath "$site_program")" "$scratch/bin/moxilo-demo-site"
cat >"$scratch/bin/moxilo" <<STUB
#!/usr/bin/env bash
$(declare -f listing_status)
listing_status "\$(cat "$scratch/port")" >"$scratch/program-saw"
STUB
chmod +x "$scratch/bin/moxilo"

# Another process holds the port: here a second demo site on a port of its own choosing.
"$site_program" --port 0 >"$scratch/occupant" &
occupant_pid=$!
for _ in $(seq 50); do grep -q serving "$scratch/occupant" && break; sleep 0.1; done
port=$(sed -n 's|.*serving http://127\.0\.0\.1:\([0-9]*\) .*|\1|p' "$scratch/occupant")
echo "$port" >"$scratch/port"
check "the occupant serves" [ -n "$port" ]

timeout 30 "$demo_script" "$scratch/bin" "$port" >"$scratch/out" 2>"$scratch/errors"
status=$?
check "a taken port stops the demo with a non-zero status (got $status)" \
    test "$status" -ne 0 -a "$status" -ne 124
check "the site says the port is in use" grep -q "port $port .* already in use" "$scratch/errors"
check "the demo says the program was not started" \
    grep -q "could not start on port $port; the program was not started" "$scratch/errors"
check "the program was not started" [ ! -e "$scratch/program-saw" ]
check "the occupant still serves" [ "$(listing_status "$port")" = "HTTP/1.1 200 OK" ]

# The port is free: the site starts, the program finds it serving, and the site stops
# with the program.
kill "$occupant_pid"
wait "$occupant_pid" 2>/dev/null
occupant_pid=""
timeout 30 "$demo_script" "$scratch/bin" "$port" >"$scratch/out" 2>"$scratch/errors"
status=$?
check "the demo ends with the program's status (got $status)" [ "$status" -eq 0 ]
check "the demo shows where the site serves" grep -q "serving http://127.0.0.1:$port " "$scratch/out"
check "the program found the site serving" \
    [ "$(cat "$scratch/program-saw" 2>/dev/null)" = "HTTP/1.1 200 OK" ]
check "the site stopped with the program" [ -z "$(listing_status "$port")" ]

echo "demo script: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
