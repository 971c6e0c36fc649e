#!/usr/bin/env bash
# Every folder of src/ is built as a library of its own; a program linked
# against the engine's libraries alone holds no code of the screens' (a
# function any screen library defines); and what sits in the engine (the
# data compiler, the tax-data-only and engine-only tests) needs no curses:
# only the terminal backend does.
#   layer_libraries_test.sh SOURCE_DIR BUILD_DIR ENGINE_PROGRAM "SCREEN_LIBS;..." PROGRAM...
set -euo pipefail
src="$1/src"
build="$2"
engine_program="$3"
IFS=';' read -r -a screen_libraries <<<"$4"
shift 4
status=0
for folder in "$src"/*/; do
    name=$(basename "$folder")
    if [ -z "$(find "$build" -name "libqlptax_$name.a" -print -quit)" ]; then
        echo "src/$name is not built as the library libqlptax_$name.a" >&2
        status=1
    fi
done
screen_functions=$(nm --defined-only "${screen_libraries[@]}" 2>/dev/null | awk '$2 == "T" { print $3 }' | sort -u)
if [ -z "$screen_functions" ]; then
    echo "no functions found in the screen libraries: ${screen_libraries[*]}" >&2
    status=1
fi
held=$(comm -12 <(echo "$screen_functions") <(nm --defined-only "$engine_program" | awk '{ print $3 }' | sort -u))
if [ -n "$held" ]; then
    echo "$(basename "$engine_program") holds code of the screens:" >&2
    echo "$held" | head -20 >&2
    status=1
fi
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
