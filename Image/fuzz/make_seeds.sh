#!/usr/bin/env bash
# Writes a small seed corpus for the loader fuzzer: one picture of each
# format, with and without metadata, into the folder given.
set -euo pipefail
out=${1:?seed folder}
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
vips gaussnoise "$tmp/noise.v" 24 16
vips cast "$tmp/noise.v" "$tmp/grey.v" uchar
vips bandjoin "$tmp/grey.v $tmp/grey.v $tmp/grey.v" "$tmp/rgb.v"
vips bandjoin "$tmp/grey.v $tmp/grey.v $tmp/grey.v $tmp/grey.v" "$tmp/rgba.v"
vips copy "$tmp/rgb.v" "$out/exif.jpg[Q=50]"
vips copy "$tmp/rgb.v" "$out/plain.jpg[Q=50,strip]"
vips copy "$tmp/rgb.v" "$out/progressive.jpg[Q=50,interlace,strip]"
vips copy "$tmp/grey.v" "$out/grey.jpg[Q=50,strip]"
vips copy "$tmp/rgb.v" "$out/rgb.png"
vips copy "$tmp/rgba.v" "$out/rgba.png"
vips copy "$tmp/grey.v" "$out/grey.png"
vips copy "$tmp/rgb.v" "$out/plain.tif"
vips copy "$tmp/rgb.v" "$out/lzw.tif[compression=lzw]"
vips copy "$tmp/rgb.v" "$out/tiled.tif[tile,tile-width=16,tile-height=16,compression=deflate]"
vips copy "$tmp/rgb.v" "$out/jpeg.tif[compression=jpeg]"
vips magicksave "$tmp/rgb.v" "$out/rgb.bmp" --format bmp
vips magicksave "$tmp/grey.v" "$out/grey.bmp" --format bmp
# The other BMP layouts: palettes of 1 and 4 bits, run length, bit fields of
# 16 bits and of 32 with alpha, the OS/2 header, rows stored top down.
vips copy "$tmp/rgb.v" "$tmp/rgb.png"
vips copy "$tmp/rgba.v" "$tmp/rgba.png"
convert "$tmp/rgb.png" -monochrome "BMP3:$out/bmp-1bit.bmp"
convert "$tmp/rgb.png" -colors 12 -compress none "BMP3:$out/bmp-4bit.bmp"
convert "$tmp/rgb.png" -colors 200 -type palette -compress RLE "BMP3:$out/bmp-rle8.bmp"
convert "$tmp/rgb.png" -define bmp:subtype=RGB565 "BMP:$out/bmp-565.bmp"
convert "$tmp/rgba.png" "BMP:$out/bmp-32bit-alpha.bmp"
convert "$tmp/rgb.png" "BMP2:$out/bmp-os2.bmp"
python3 - "$out/rgb.bmp" "$out/bmp-top-down.bmp" <<'PY'
import struct, sys
d = bytearray(open(sys.argv[1], "rb").read())
offset, width, height = struct.unpack_from("<I", d, 10)[0], *struct.unpack_from("<ii", d, 18)
stride = (width * 3 + 3) // 4 * 4
rows = [d[offset + i * stride:offset + (i + 1) * stride] for i in range(height)]
d[offset:offset + height * stride] = b"".join(reversed(rows))
struct.pack_into("<i", d, 22, -height)
open(sys.argv[2], "wb").write(d)
PY
# The formats of phones and newer cameras, whole and damaged: cut short, and
# with their coded data scrambled behind an intact header.
vips copy "$tmp/rgb.v" "$out/photo.heic[Q=50]"
vips copy "$tmp/rgb.v" "$out/photo.avif[Q=50,compression=av1,effort=0]"
vips copy "$tmp/rgb.v" "$out/photo.webp[Q=50]"
vips copy "$tmp/rgba.v" "$out/alpha.webp[Q=50]"
vips copy "$tmp/rgb.v" "$out/photo.jxl[Q=50]"
for f in photo.heic photo.avif photo.webp photo.jxl; do
  size=$(stat -c %s "$out/$f")
  head -c $((size / 2)) "$out/$f" > "$out/cut-$f"
  cp "$out/$f" "$out/scrambled-$f"
  printf '\xde\xad\xbe\xef\xde\xad\xbe\xef' |
    dd of="$out/scrambled-$f" bs=1 seek=$((size * 2 / 3)) conv=notrunc status=none
done
