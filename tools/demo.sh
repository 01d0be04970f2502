#!/usr/bin/env bash
# Starts the demo site on the loopback PORT, then the program against it, and stops
# the site when the program ends; the program's status is this script's.
# Usage: tools/demo.sh BIN_DIR PORT
set -euo pipefail
bin=$1
port=$2
# shellcheck source=tools/demo-site.sh
source "$(dirname "$0")/demo-site.sh"
trap stop_demo_site EXIT
start_demo_site "$bin" "$port" || exit 1
"$bin/moxilo"
