#!/usr/bin/env bash
# Every folder of src/ is built as a library of its own, and what sits at or
# below the tax data (the data compiler, the tax-data-only tests) needs no
# curses: only the terminal backend does.
#   layer_libraries_test.sh SOURCE_DIR BUILD_DIR PROGRAM...
set -euo pipefail
src="$1/src"
build="$2"
shift 2
status=0
for folder in "$src"/*/; do
    name=$(basename "$folder")
    if [ -z "$(find "$build" -name "libqlptax_$name.a" -print -quit)" ]; then
        echo "src/$name is not built as the library libqlptax_$name.a" >&2
        status=1
    fi
done
for program in "$@"; do
    if readelf -d "$program" | grep -q 'NEEDED.*curses'; then
        echo "$(basename "$program") links curses" >&2
        status=1
    fi
    if nm "$program" | grep -qw 'U initscr\|T initscr'; then
        echo "$(basename "$program") holds curses code" >&2
        status=1
    fi
done
exit $status
