#!/usr/bin/env bash
# Generates the small media files the tests play into the given folder (once; files that
# already exist are kept).
set -euo pipefail
out=${1:?usage: make-fixtures.sh OUTPUT_DIR}
mkdir -p "$out"
