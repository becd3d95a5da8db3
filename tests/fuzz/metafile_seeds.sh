#!/usr/bin/env bash
# Makes the seed folders of the WMF and EMF player targets under OUT (default build-fuzz/corpus): the
# fixtures of the metafile tests, WMF files into WmfPlay and EMF files into EmfPlay.
set -euo pipefail
out=${1:-build-fuzz/corpus}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$(dirname "$0")/../platform/gdi/metafiles.py" "$work"
mkdir -p "$out/WmfPlay" "$out/EmfPlay"
cp "$work"/*.wmf "$out/WmfPlay/"
cp "$work"/*.emf "$out/EmfPlay/"
