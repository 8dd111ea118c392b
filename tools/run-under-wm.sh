#!/usr/bin/env bash
# Runs a command on a virtual X display (Xvfb, 1440 x 900) with a real window
# manager (openbox), where windows get frames and their placement and states
# go through the window manager as on a desktop. Exits 77, which CTest counts
# as skipped, when xvfb-run or openbox is missing (tools/setup.sh installs both).
set -u
if [[ -z "${STOCKLANE_UNDER_WM:-}" ]]; then
  for tool in xvfb-run openbox; do
    if ! command -v "$tool" >/dev/null; then
      echo "$tool is missing: run tools/setup.sh; skipped"
      exit 77
    fi
  done
  export STOCKLANE_UNDER_WM=1
  exec xvfb-run -a -s "-screen 0 1440x900x24 -dpi 96" "$0" "$@"
fi

# On the virtual display: start the window manager, wait until it manages
# windows, run the command, end the window manager.
ready=$(mktemp -u "${TMPDIR:-/tmp}/stocklane-wm.XXXXXX")
openbox --sm-disable --startup "touch $ready" >/dev/null 2>&1 &
wm=$!
for _ in $(seq 100); do
  [[ -e "$ready" ]] && break
  sleep 0.1
done
if [[ ! -e "$ready" ]]; then
  echo "openbox did not start"
  kill "$wm" 2>/dev/null
  exit 1
fi
rm -f "$ready"
QT_QPA_PLATFORM=xcb "$@"
status=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit $status
