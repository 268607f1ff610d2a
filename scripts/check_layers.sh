#!/usr/bin/env bash
# Checks that no #include crosses a layer the wrong way: each folder may
# include its own headers and those of the layers the README's architecture
# table names beside it, and only terminal/ may include the curses library,
# only activity/ SQLite and libpq, and only reports/ libical. Prints every
# offending include; fails if any.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

declare -A allowed folder_of
while IFS='|' read -r _ layer folder uses _; do
    layer=$(echo "$layer" | xargs)
    folder=$(echo "$folder" | tr -d '` ')
    folder=${folder%/}
    [ -n "$folder" ] && [ -d "$folder" ] || continue
    folder_of[$layer]=$folder
    allowed[$folder]=$(echo "$uses" | tr ',' ' ')
done < <(sed -n '/^## Architecture/,/^## /p' README.md | grep '^| [a-z]')

[ ${#folder_of[@]} -gt 0 ] || { echo "no layer table found in README.md" >&2; exit 1; }

failures=0
for folder in "${!allowed[@]}"; do
    permitted=("$folder")
    for layer in ${allowed[$folder]}; do
        [ -n "${folder_of[$layer]:-}" ] || { echo "README.md: unknown layer '$layer' for $folder/" >&2; exit 1; }
        permitted+=("${folder_of[$layer]}")
    done
    while IFS= read -r line; do
        file=${line%%:*}
        target=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"${line#*:}")
        target_folder=$(dirname "$target")
        ok=0
        for p in "${permitted[@]}"; do [ "$target_folder" = "$p" ] && ok=1; done
        if [ $ok -eq 0 ]; then
            echo "$file includes $target: $folder/ may not use $target_folder/"
            failures=$((failures + 1))
        fi
    done < <(grep -rn --include='*.h' --include='*.cpp' '#include "' "$folder" | sed -E 's/^([^:]+):[0-9]+:/\1:/')
done

while IFS= read -r line; do
    case "$line" in terminal/*) ;; *) echo "$line: only terminal/ talks to the terminal library"; failures=$((failures + 1)) ;; esac
done < <(grep -rln --include='*.h' --include='*.cpp' -E '#include <(n?curses|term)\.h>' base screen terminal activity reports app cli docprint || true)
while IFS= read -r line; do
    case "$line" in activity/*) ;; *) echo "$line: only activity/ talks to SQLite"; failures=$((failures + 1)) ;; esac
done < <(grep -rln --include='*.h' --include='*.cpp' '#include <sqlite3.h>' base screen terminal activity reports app cli docprint || true)
while IFS= read -r line; do
    case "$line" in reports/*) ;; *) echo "$line: only reports/ talks to libical"; failures=$((failures + 1)) ;; esac
done < <(grep -rln --include='*.h' --include='*.cpp' '#include <libical/' base screen terminal activity reports app cli docprint || true)
while IFS= read -r line; do
    case "$line" in activity/*) ;; *) echo "$line: only activity/ talks to PostgreSQL"; failures=$((failures + 1)) ;; esac
done < <(grep -rln --include='*.h' --include='*.cpp' -E '#include <(libpq-fe|libpq-events)\.h>' base screen terminal activity reports app cli docprint || true)

if [ $failures -gt 0 ]; then
    echo "$failures include(s) cross a layer the wrong way" >&2
    exit 1
fi
echo "every include keeps to its layers (${#folder_of[@]} layers)"
