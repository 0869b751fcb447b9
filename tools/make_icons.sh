#!/usr/bin/env bash
# Makes the application icons named by ShellConfig::bundleIcons (icons/) and the
# start page's icons (dist/static/) from one drawing, with ImageMagick's convert
# and python3. The results are committed; the build only reads them
# (icons/32x32.rgba holds the pixels of icons/32x32.png for the window icon).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
convert=${CONVERT:-/usr/bin/convert}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
png_opts=(-strip -define png:exclude-chunks=date,time)

"$convert" -size 256x256 xc:none -fill '#2b1836' -draw 'roundrectangle 8,8 247,247 48,48' \
  -fill '#e8b84a' -draw 'circle 128,128 128,40' -fill '#2b1836' -draw 'circle 160,108 160,36' \
  -fill '#f4dfa3' -draw 'polygon 186,150 192,166 208,168 196,178 200,194 186,185 172,194 176,178 164,168 180,166' \
  "$work/master.png"

mk() {  # size output
  "$convert" "$work/master.png" -resize "$1x$1" "${png_opts[@]}" "PNG32:$2"
}

mkdir -p "$root/icons" "$root/dist/static"
mk 32 "$root/icons/32x32.png"
mk 128 "$root/icons/128x128.png"
mk 256 "$root/icons/128x128@2x.png"
"$convert" "$root/icons/32x32.png" -depth 8 "rgba:$root/icons/32x32.rgba"
for s in 16 32 48 64 128 256; do mk "$s" "$work/ico-$s.png"; done
"$convert" "$work"/ico-16.png "$work"/ico-32.png "$work"/ico-48.png "$work"/ico-256.png "$root/icons/icon.ico"
mk 512 "$work/icns-512.png"
mk 64 "$work/icns-64.png"

# icon.icns: the 'icns' header and PNG elements (icp5 32, icp6 64, ic07 128, ic08 256, ic09 512).
python3 - "$root/icons/icon.icns" "$work" "$root/icons" <<'PY'
import struct, sys, pathlib
out, work, icons = sys.argv[1], pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
parts = [(b"icp5", icons / "32x32.png"), (b"icp6", work / "icns-64.png"), (b"ic07", icons / "128x128.png"),
         (b"ic08", icons / "128x128@2x.png"), (b"ic09", work / "icns-512.png")]
body = b"".join(t + struct.pack(">I", 8 + len(p.read_bytes())) + p.read_bytes() for t, p in parts)
pathlib.Path(out).write_bytes(b"icns" + struct.pack(">I", 8 + len(body)) + body)
PY

# The start page's icons.
"$convert" "$work"/ico-16.png "$work"/ico-32.png "$work"/ico-48.png "$root/dist/static/favicon.ico"
mk 32 "$root/dist/static/favicon-32x32.png"
mk 180 "$root/dist/static/apple-touch-icon.png"
mk 192 "$root/dist/static/android-chrome-192x192.png"
echo "icons written"
