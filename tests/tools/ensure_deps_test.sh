#!/usr/bin/env bash
# What tools/ensure-deps asks the package manager for: the demo build no test
# libraries, and make when ninja is not there. dpkg-query, id and apt-get are
# stand-ins: nothing is installed, the user is root, and apt-get only writes
# down what it was asked to install.
set -euo pipefail
top="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bin="$work/bin"
mkdir "$bin"
for tool in bash grep cat dirname rm; do ln -s "$(command -v "$tool")" "$bin/$tool"; done
printf '#!/bin/bash\nexit 1\n' >"$bin/dpkg-query"
printf '#!/bin/bash\necho 0\n' >"$bin/id"
printf '#!/bin/bash\n[ "$1" = install ] && shift 3 && echo "$*" >>"%s/asked"\nexit 0\n' "$work" >"$bin/apt-get"
chmod +x "$bin/dpkg-query" "$bin/id" "$bin/apt-get"

status=0
# asked COMMAND... : what the command asked apt-get to install
asked() {
    rm -f "$work/asked"
    PATH="$bin" "$@" >/dev/null 2>&1 || true
    cat "$work/asked" 2>/dev/null || true
}
expect() {
    local what="$1" wanted="$2" got="$3"
    if [ "$got" != "$wanted" ]; then
        echo "$what: asked for '$got', expected '$wanted'" >&2
        status=1
    fi
}

expect "tests, no ninja" "cmake g++ libncurses-dev nlohmann-json3-dev libcli11-dev libinih-dev libgtest-dev make lld libbenchmark-dev tmux groff-base man-db dpkg-dev file lintian bash-completion" \
    "$(asked "$bin/bash" "$top/tools/ensure-deps")"
expect "build, no ninja" "cmake g++ libncurses-dev nlohmann-json3-dev libcli11-dev libinih-dev make lld" "$(asked "$bin/bash" "$top/tools/ensure-deps" --build)"
# The demo stops once its needs cannot be met (the stand-ins install nothing).
expect "run-demo, no ninja" "cmake g++ libncurses-dev nlohmann-json3-dev libcli11-dev libinih-dev make lld" "$(asked "$bin/bash" "$top/tools/run-demo")"

printf '#!/bin/bash\nexit 0\n' >"$bin/ninja"
chmod +x "$bin/ninja"
expect "build with ninja" "cmake g++ libncurses-dev nlohmann-json3-dev libcli11-dev libinih-dev lld" "$(asked "$bin/bash" "$top/tools/ensure-deps" --build)"
exit $status
