# shellcheck shell=bash
# Starts and stops the demo site for ./moxilo demo and tools/screenshot.sh; source it.
# The program is started only once the site has said it serves: a port that another
# process already holds makes the site fail, and then nothing else is started.

demo_site_pid=""
demo_site_announcement=""

# start_demo_site BIN_DIR PORT: starts BIN_DIR/moxilo-demo-site on the loopback PORT and
# waits, at most five seconds, for it to serve. Returns non-zero, having said why, when
# it does not; the caller's exit trap calls stop_demo_site either way.
start_demo_site() {
    local bin=$1 port=$2 tries
    if [ ! -x "$bin/moxilo-demo-site" ]; then
        echo "the demo site is not built: $bin/moxilo-demo-site" >&2
        return 1
    fi
    demo_site_announcement=$(mktemp)
    "$bin/moxilo-demo-site" --port "$port" >"$demo_site_announcement" &
    demo_site_pid=$!
    for ((tries = 0; tries < 50; tries++)); do
        if grep -q '^moxilo-demo-site: serving ' "$demo_site_announcement"; then
            cat "$demo_site_announcement"
            return 0
        fi
        if ! kill -0 "$demo_site_pid" 2>/dev/null; then
            demo_site_pid=""
            echo "the demo site could not start on port $port; the program was not started" >&2
            return 1
        fi
        sleep 0.1
    done
    echo "the demo site did not start serving on port $port within five seconds" >&2
    return 1
}

stop_demo_site() {
    if [ -n "$demo_site_pid" ]; then
        kill "$demo_site_pid" 2>/dev/null || true
        wait "$demo_site_pid" 2>/dev/null || true
        demo_site_pid=""
    fi
    if [ -n "$demo_site_announcement" ]; then
        rm -f "$demo_site_announcement"
        demo_site_announcement=""
    fi
}
