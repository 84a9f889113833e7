#!/usr/bin/env bash
# The installed app stands on its own: `cmake --install` into a temporary prefix, the prefix moved
# elsewhere, the source tree hidden (when this machine lets a mount namespace hide it), and the
# moved app run headless from another folder reaches the game scene and reads a box code.
#   installed_app_test.sh SOURCE_DIR BUILD_DIR VERSION APP_ID
set -euo pipefail
source_dir="$1" build_dir="$2" version="$3" app_id="$4"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build_dir" --prefix "$work/prefix" > "$work/install.log"
for f in bin/quimbaro share/quimbaro/scenes/2-MainGameScreen.json share/quimbaro/icons/quimbaro_256.png \
         "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml" \
         share/man/man6/quimbaro.6.gz share/doc/quimbaro/copyright share/doc/quimbaro/changelog.gz; do
  [ -e "$work/prefix/$f" ] || fail "the install has no $f"
done
# A message catalogue per language, where the C library looks for them.
languages="$(grep -v '^#' "$source_dir/po/LINGUAS")"
for lang in $languages; do
  [ -e "$work/prefix/share/locale/$lang/LC_MESSAGES/quimbaro.mo" ] || fail "the install has no $lang catalogue"
done
# The backends the app opens when a screen first needs them, where it looks for them.
for module in video camera ar; do
  [ -n "$(cd "$work/prefix" && find . -path "*/quimbaro/quimbaro-$module.so")" ] || fail "the install has no quimbaro-$module.so"
done
for size in 16 32 48 64 128 256 512; do
  icon="$work/prefix/share/icons/hicolor/${size}x$size/apps/$app_id.png"
  [ -e "$icon" ] || fail "no ${size}x$size icon"
  # Bytes 16-23 of a PNG are its width and height.
  [ "$(od -An -tu1 -j16 -N8 "$icon" | tr -s ' ')" = "$(printf ' 0 0 %d %d 0 0 %d %d' $((size / 256)) $((size % 256)) $((size / 256)) $((size % 256)))" ] ||
    fail "the ${size}x$size icon is not ${size}x$size"
done
# Only the app and its backend modules: no tests, benchmarks, test data, other libraries or headers.
extra="$(cd "$work/prefix" && find . -type f | grep -Ev '^\./(bin/quimbaro|share/(quimbaro|applications|metainfo|icons/hicolor|man/man6|doc/quimbaro)/|share/locale/[a-z]+/LC_MESSAGES/quimbaro\.mo$|lib/([a-z0-9_-]+/)?quimbaro/quimbaro-(video|camera|ar)\.so$)' || true)"
[ -z "$extra" ] || fail "the install holds more than the app: $extra"
leaked="$(cd "$work/prefix" && find . | grep -Ei 'test|bench|qr-photos' || true)"
[ -z "$leaked" ] || fail "test or benchmark files are installed: $leaked"
# No path of this machine's build inside the binary.
if grep -aqF "$source_dir" "$work/prefix/bin/quimbaro"; then fail "the binary holds the path $source_dir"; fi
if grep -aqF "$build_dir" "$work/prefix/bin/quimbaro"; then fail "the binary holds the path $build_dir"; fi

# The version is one number everywhere.
[ "$("$work/prefix/bin/quimbaro" --version)" = "quimbaro $version" ] || fail "--version is not quimbaro $version"
grep -q "<release version=\"$version\"" "$work/prefix/share/metainfo/$app_id.metainfo.xml" ||
  fail "the AppStream metadata has no release $version"
[ "$(zcat "$work/prefix/share/doc/quimbaro/changelog.gz" | sed -n 1p)" = "quimbaro ($version) unstable; urgency=medium" ] ||
  fail "the changelog's latest entry is not $version"
# Every option of --help is in the manual page and in the README.
zcat "$work/prefix/share/man/man6/quimbaro.6.gz" | sed 's/\\-/-/g' > "$work/manual.txt"
options="$("$work/prefix/bin/quimbaro" --help | grep -Eo -- '--[a-z][a-z-]+' | sort -u)"
[ -n "$options" ] || fail "--help lists no option"
for option in $options; do
  grep -qF -- "$option" "$work/manual.txt" || fail "the manual page does not document $option"
  grep -qF -- "$option" "$source_dir/README.md" || fail "README.md does not document $option"
done

# Move the install away and play from a folder of its own, with nothing pointing at the assets.
mv "$work/prefix" "$work/moved"
mkdir "$work/table"
cp "$source_dir/tests/scanning/images/box_QV24451MR3.png" "$work/table/box.png"
cat > "$work/table/scan.txt" <<'EOF'
scene 2-MainGameScreen
print scene
camera box.png
wait 3
print @UiQRManager.resultText
call @GameDataManager.UpdateLang Català
show @UiQRManager.resultText
EOF
run=(env -u QB_ASSETS_DIR SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
     "$work/moved/bin/quimbaro" --headless --data-dir "$work/data" --script scan.txt)
hidden="no"
# A private mount namespace lays an empty folder over the source tree (and the build in it).
if unshare --mount --propagation private true 2> /dev/null; then
  hidden="yes"
  run=(unshare --mount --propagation private sh -c 'mount -t tmpfs none "$0" && cd "$1" && shift && exec "$@"'
       "$source_dir" "$work/table" "${run[@]}")
fi
status=0
(cd "$work/table" && "${run[@]}") > "$work/run.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat "$work/run.log"; fail "the moved app ended with status $status"; }
grep -qx "scene=2-MainGameScreen" "$work/run.log" || { cat "$work/run.log"; fail "the game scene did not open"; }
grep -qx "@UiQRManager.resultText=¡Codigo encontrado!" "$work/run.log" ||
  { cat "$work/run.log"; fail "the box code was not found"; }
# The moved install reads its own catalogues.
grep -qx "@UiQRManager.resultText=Codi trobat!" "$work/run.log" ||
  { cat "$work/run.log"; fail "the Catalan catalogue did not show"; }
echo "the moved install reached the game scene and read the box code (source tree hidden: $hidden)"
