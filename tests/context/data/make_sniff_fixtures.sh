#!/usr/bin/env bash
# Makes the small real files of tests/context/data/sniff/ that the content
# sniffer's tests read (ImageMagick's convert for the images and the PDF,
# python3's standard library for archives and hand-laid headers for media and
# fonts). The results are committed; the tests only read them.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out="$here/sniff"
convert=${CONVERT:-/usr/bin/convert}
mkdir -p "$out"
img=(-size 8x8 gradient:'#2b1836-#e8b84a' -strip)
"$convert" "${img[@]}" "PNG32:$out/image.png"
"$convert" "${img[@]}" "$out/image.jpg"
"$convert" "${img[@]}" "$out/image.gif"
"$convert" "${img[@]}" -define webp:lossless=true "$out/image.webp"
"$convert" "${img[@]}" "BMP3:$out/image.bmp"
"$convert" "${img[@]}" "$out/image.ico"
"$convert" "${img[@]}" -compress none "$out/image.tiff"
python3 - "$out" <<'PY'
import bz2, gzip, io, lzma, struct, sys, tarfile, zipfile, pathlib
out = pathlib.Path(sys.argv[1])
text = b"Velmoor Varuri\n" * 4
with zipfile.ZipFile(out / "archive.zip", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("readme.txt", text)
(out / "archive.gz").write_bytes(gzip.compress(text, mtime=0))
(out / "archive.bz2").write_bytes(bz2.compress(text))
(out / "archive.xz").write_bytes(lzma.compress(text))
buf = io.BytesIO()
with tarfile.open(fileobj=buf, mode="w", format=tarfile.USTAR_FORMAT) as t:
    info = tarfile.TarInfo("readme.txt"); info.size = len(text); info.mtime = 0
    t.addfile(info, io.BytesIO(text))
(out / "archive.tar").write_bytes(buf.getvalue())

def syncsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])
# MPEG-1 Layer III frame header: 128 kbit/s, 44.1 kHz, no padding, stereo; 417 bytes a frame.
frame = bytes([0xFF, 0xFB, 0x90, 0x00]) + bytes(413)
title = b"\x03Velmoor Varuri"
tit2 = b"TIT2" + struct.pack(">I", len(title)) + b"\x00\x00" + title
(out / "audio-id3.mp3").write_bytes(b"ID3\x04\x00\x00" + syncsafe(len(tit2)) + tit2 + frame * 2)
(out / "audio-frames.mp3").write_bytes(frame * 3)

def box(kind, payload):
    return struct.pack(">I", 8 + len(payload)) + kind + payload
mvhd = box(b"mvhd", bytes(4) + bytes(8) + struct.pack(">II", 1000, 0) + struct.pack(">I", 0x00010000) +
           struct.pack(">H", 0x0100) + bytes(10) + bytes(36) + bytes(24) + struct.pack(">I", 2))
(out / "video.mp4").write_bytes(box(b"ftyp", b"isom" + struct.pack(">I", 512) + b"isomiso2avc1mp41") +
                               box(b"moov", mvhd) + box(b"free", b""))

def ebml(id_bytes, payload):
    return id_bytes + bytes([0x80 | len(payload)]) + payload
header = (ebml(b"\x42\x86", b"\x01") + ebml(b"\x42\xF7", b"\x01") + ebml(b"\x42\xF2", b"\x04") +
          ebml(b"\x42\xF3", b"\x08") + ebml(b"\x42\x82", b"webm") + ebml(b"\x42\x87", b"\x04") +
          ebml(b"\x42\x85", b"\x02"))
(out / "video.webm").write_bytes(ebml(b"\x1A\x45\xDF\xA3", header) + b"\x18\x53\x80\x67\x01\xff\xff\xff\xff\xff\xff\xff")
mkv = header.replace(ebml(b"\x42\x82", b"webm"), ebml(b"\x42\x82", b"matroska"))
(out / "video.mkv").write_bytes(ebml(b"\x1A\x45\xDF\xA3", mkv))

# Font headers: a TrueType offset table with no tables, wrapped as WOFF 1.0 and as
# WOFF2 header records, and an EOT header in front of it.
sfnt = struct.pack(">IHHHH", 0x00010000, 0, 0, 0, 0)
(out / "font.ttf").write_bytes(sfnt)
(out / "font.woff").write_bytes(struct.pack(">4sIIHHIHHIIIII", b"wOFF", 0x00010000, 44, 0, 0, 12, 1, 0, 0, 0, 0, 0, 0))
(out / "font.woff2").write_bytes(struct.pack(">4sIIHHIIHHIIIII", b"wOF2", 0x00010000, 48, 0, 0, 12, 0, 1, 0, 0, 0, 0, 0, 0))
name = "Velmoor".encode("utf-16-le")
eot_tail = (struct.pack("<H", 0) + struct.pack("<H", len(name)) + name) * 4 + struct.pack("<HH", 0, 0)
eot = struct.pack("<IIII", 0, len(sfnt), 0x00020001, 0) + bytes(10) + bytes([1, 0]) + struct.pack("<I", 400) + \
      struct.pack("<H", 0) + struct.pack("<H", 0x504C) + bytes(16) + bytes(8) + struct.pack("<I", 0) + bytes(16)
eot = eot + eot_tail + sfnt
eot = struct.pack("<I", len(eot)) + eot[4:]
(out / "font.eot").write_bytes(eot)
(out / "module.wasm").write_bytes(b"\x00asm\x01\x00\x00\x00")

# A one-page PDF with its cross-reference table.
objs = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 72 72] >>"]
pdf = b"%PDF-1.4\n"
offsets = []
for i, o in enumerate(objs, 1):
    offsets.append(len(pdf))
    pdf += b"%d 0 obj\n" % i + o + b"\nendobj\n"
xref = len(pdf)
pdf += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
pdf += b"".join(b"%010d 00000 n \n" % off for off in offsets)
pdf += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, xref)
(out / "document.pdf").write_bytes(pdf)
PY
cat > "$out/page.html" <<'HTML'

  <!doctype html>
<html><body>Velmoor Varuri</body></html>
HTML
printf '<?xml version="1.0"?>\n<browserconfig/>\n' > "$out/config.xml"
printf '// A script\nexport const name = "Velmoor Varuri";\n' > "$out/script.js"
printf ':root { color: #2b1836; }\n' > "$out/style.css"
printf '{"name": "Velmoor Varuri"}\n' > "$out/data.json"
printf '<svg xmlns="http://www.w3.org/2000/svg"/>\n' > "$out/image.svg"
echo "sniff fixtures written"
