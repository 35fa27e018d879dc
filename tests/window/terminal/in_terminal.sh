#!/usr/bin/env bash
# Runs a test program in a terminal of its own, for a backend that needs one
# (the seam's contract on the terminal backend): a private tmux server, its
# pane kept once the program ends. What the program wrote to the terminal
# is printed here, and its exit status is this script's. Listing the tests
# needs no terminal and runs as it is.
#   in_terminal.sh PROGRAM [ARGUMENTS...]
set -euo pipefail

for argument in "$@"; do
    if [ "$argument" = --gtest_list_tests ]; then
        exec "$@"
    fi
done

command -v tmux >/dev/null || { echo "in_terminal.sh: tmux is missing (the Debian package tmux)" >&2; exit 1; }
folder=$(mktemp -d "${TMPDIR:-/tmp}/murkle-terminal.XXXXXX")
socket=$folder/tmux
# shellcheck disable=SC2317 # run by the trap below
cleanup() {
    tmux -S "$socket" kill-server 2>/dev/null || true
    rm -rf "$folder"
}
trap cleanup EXIT
printf 'set -g remain-on-exit on\nset -g history-limit 100000\nset -g status off\n' >"$folder/tmux.conf"

# The status by way of a file: tmux loses the status of a program that ends
# while it is still setting up its pane.
quoted=$(printf '%q ' "$@")
tmux -S "$socket" -f "$folder/tmux.conf" new-session -d -x 120 -y 40 -s p \
    "env TERM=xterm-256color LC_ALL=C.UTF-8 $quoted; echo \$? >$(printf '%q' "$folder/status")"

# Bounded: ctest's own timeout ends a test long before this.
status=""
for _ in $(seq 1 3000); do
    [ -s "$folder/status" ] && [ "$(tmux -S "$socket" display -p -t p '#{pane_dead}')" = 1 ] &&
        status=$(cat "$folder/status") && break
    sleep 0.1
done
if [ -z "$status" ]; then
    tmux -S "$socket" capture-pane -p -S - -E - -t p
    echo "in_terminal.sh: $1 did not end within 300 s" >&2
    exit 1
fi
tmux -S "$socket" capture-pane -p -S - -E - -t p | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'
exit "$status"
