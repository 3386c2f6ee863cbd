#!/usr/bin/env bash
# The bash completion of telvanor, sourced as bash-completion does, offers the commands,
# subcommands and options the program's own --help lists. Takes the completion file and the
# program.
set -euo pipefail
completion=$1
program=$2
# shellcheck source=/dev/null
source "$completion"

# The words offered for the command line "$@" with the cursor on its last word.
offered() {
    COMP_WORDS=("$program" "$@")
    COMP_CWORD=$#
    COMPREPLY=()
    _telvanor
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
}

expect() {
    local want=$1
    shift
    local got
    got=$(offered "$@")
    if [[ $got != "$want" ]]; then
        echo "telvanor $*<TAB>: offered '$got', expected '$want'" >&2
        exit 1
    fi
}

expect "levels " lev
expect "analytics " an
expect "check " levels ch
expect "generate " levels ge
expect "--autoplay " sim --autop
expect "--screenshot --script " play --scr
expect "--screen --script " sim --scr
expect "--ways " levels check --w
expect "--deliver " notify --del
expect "--size " --si
echo "bash completion: every case offered what --help lists"
