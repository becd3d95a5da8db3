#!/usr/bin/env bash
# Makes the seed folders of the WMF and EMF player targets under OUT (default build-fuzz/corpus): the
# fixtures of the metafile tests and files of random records (the same ones every run), WMF files into
# WmfPlay and EMF files into EmfPlay.
set -euo pipefail
out=${1:-build-fuzz/corpus}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
script="$(dirname "$0")/../platform/gdi/metafiles.py"
python3 "$script" "$work"
python3 "$script" random "$work"
mkdir -p "$out/WmfPlay" "$out/EmfPlay"
cp "$work"/*.wmf "$out/WmfPlay/"
cp "$work"/*.emf "$out/EmfPlay/"
