#!/usr/bin/env bash
# Builds tests/translations/musl_switch.cpp and the catalogue seam with Emscripten (musl's gettext)
# and runs it under Node with the built catalogues. Status 77 (skipped) without em++ or node.
#   musl_check.sh SOURCE_DIR LOCALE_DIR WORK_DIR
set -euo pipefail
source_dir="$1" locale_dir="$2" work="$3"
command -v em++ > /dev/null && command -v node > /dev/null || { echo "no em++ or node: skipped"; exit 77; }
rm -rf "$work" && mkdir -p "$work"
# Debian's Node.js modules, for Emscripten's tools.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
em++ -std=c++20 -O1 -I"$source_dir/src" "$source_dir/tests/translations/musl_switch.cpp" \
  "$source_dir/src/engine/translation.cpp" "$source_dir/src/engine/log.cpp" \
  --embed-file "$locale_dir@/locale" -sSINGLE_FILE=1 -o "$work/musl_switch.js" > "$work/build.log" 2>&1 ||
  { cat "$work/build.log"; exit 1; }
node "$work/musl_switch.js"
