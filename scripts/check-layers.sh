#!/usr/bin/env bash
# Checks that no source file of the program includes a header from a layer above its own.
# Each folder may include from itself and from the folders listed for it; a folder without a
# line of its own follows its nearest parent's line. Tests, benchmarks, fuzzers and tools sit
# above every layer and are not checked.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# folder: the folders below it that it may include from
rules=(
  "platform:"
  "resources:"
  "library:platform"
  "search:platform"
  "phone:search platform"
  "keys:platform"
  "songs:platform"
  "playback/core:platform"
  "playback/balancer:playback/core platform"
  "playback/mediainfo:playback/core playback/karaoke platform"
  "playback/karaoke:platform"
  "playback/dvd:playback/core platform"
  "playback/songs:playback/core playback/karaoke platform"
  "playback:playback/core playback/balancer playback/dvd playback/mediainfo playback/karaoke playback/songs platform"
  "builder:library platform"
  "dialogs:keys phone playback/mediainfo resources platform"
  "app:builder dialogs keys library phone search songs playback playback/core playback/balancer playback/dvd playback/mediainfo playback/karaoke playback/songs resources platform"
)

# The rule of a folder: the longest rule folder that is the folder or one of its parents.
rule_of() {
  local folder=$1 best="" entry name
  for entry in "${rules[@]}"; do
    name=${entry%%:*}
    if [[ $folder == "$name" || $folder == "$name"/* ]] && ((${#name} > ${#best})); then
      best=$name
    fi
  done
  echo "$best"
}

allowed_below() {
  local name=$1 entry
  for entry in "${rules[@]}"; do
    if [[ ${entry%%:*} == "$name" ]]; then
      echo "${entry#*:}"
      return
    fi
  done
}

failures=0
cd "$root"
while IFS= read -r file; do
  own=$(rule_of "$(dirname "$file")")
  [[ -z $own ]] && continue
  allowed=" $own $(allowed_below "$own") "
  while IFS= read -r included; do
    target=$(rule_of "$(dirname "$included")")
    if [[ -z $target || $allowed != *" $target "* ]]; then
      echo "check-layers: $file includes \"$included\", which lies above its layer ($own)"
      failures=$((failures + 1))
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\/[^"]*\)".*/\1/p' "$file")
done < <(git ls-files -- '*.cpp' '*.h' | grep -Ev '^(tests|bench|fuzz|tools)/')

if ((failures > 0)); then
  echo "check-layers: $failures include(s) reach above their layer"
  exit 1
fi
echo "check-layers: every include stays within its layer"
