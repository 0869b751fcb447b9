#!/usr/bin/env python3
"""Writes a gzip-compressed tar for the update tests.

    make_update_archive.py OUT KIND [OUTSIDE] [FILES]

KIND names the archive: "bundle" (a small application bundle of every entry kind),
"bundle-dot" (the same with "./" before each path), "large" (FILES files of 64 KiB
below one bundle folder), or one hostile archive. OUTSIDE is a folder outside the
extraction that hostile links point at.
"""
import io
import sys
import tarfile

out, kind = sys.argv[1], sys.argv[2]
outside = sys.argv[3] if len(sys.argv) > 3 else "/tmp"
files = int(sys.argv[4]) if len(sys.argv) > 4 else 0


def entry(name, kind=tarfile.REGTYPE, mode=0o644, data=b"", link=""):
    info = tarfile.TarInfo(name)
    info.type, info.mode, info.linkname, info.mtime = kind, mode, link, 1_700_000_000
    info.size = len(data) if kind == tarfile.REGTYPE else 0
    return info, (io.BytesIO(data) if kind == tarfile.REGTYPE else None)


def folder(name, mode=0o755):
    return entry(name, tarfile.DIRTYPE, mode)


def bundle(prefix=""):
    p = prefix + "Velmoor.app"
    return [
        folder(p + "/"),
        folder(p + "/Contents/"),
        folder(p + "/Contents/MacOS/"),
        entry(p + "/Contents/MacOS/velm-app", mode=0o755, data=b"\x7fELF new build\n" * 100),
        entry(p + "/Contents/Info.plist", data=b"<plist>3.57.4</plist>\n"),
        folder(p + "/Contents/Resources/", 0o750),
        entry(p + "/Contents/Resources/read-only.txt", mode=0o444, data=b"keep\n"),
        entry(p + "/Contents/Current", tarfile.SYMTYPE, mode=0o777, link="MacOS"),
        entry(p + "/Contents/MacOS/velm-app-link", tarfile.LNKTYPE, link=p + "/Contents/MacOS/velm-app"),
        entry(p + "/Contents/Resources/deep/er/file.bin", data=bytes(range(256)) * 4),
    ]


top = folder("Velmoor.app/")
kinds = {
    "bundle": lambda: bundle(),
    "bundle-dot": lambda: bundle("./"),
    "large": lambda: [top] + [
        entry(f"Velmoor.app/Contents/{i % 10}/file-{i}.bin", data=(f"{i:08}".encode() * 8192))
        for i in range(files)],
    "many-small": lambda: [top] + [
        entry(f"Velmoor.app/Contents/{i % 100}/file-{i}.txt", data=f"file {i}\n".encode() * 10)
        for i in range(files)],
    "dotdot": lambda: [top, entry("Velmoor.app/../escaped", data=b"x")],
    "dotdot-deep": lambda: [top, entry("Velmoor.app/Contents/../../escaped", data=b"x")],
    "absolute": lambda: [top, entry(outside + "/escaped", data=b"x")],
    "symlink-then-through": lambda: [
        top, entry("Velmoor.app/link", tarfile.SYMTYPE, link=outside),
        entry("Velmoor.app/link/escaped", data=b"x")],
    "symlink-then-over": lambda: [
        top, entry("Velmoor.app/link", tarfile.SYMTYPE, link=outside + "/escaped"),
        entry("Velmoor.app/link", data=b"x")],
    "hardlink-outside": lambda: [top, entry("Velmoor.app/pw", tarfile.LNKTYPE, link="/etc/passwd")],
    "hardlink-dotdot": lambda: [top, entry("Velmoor.app/pw", tarfile.LNKTYPE, link="Velmoor.app/../../etc/passwd")],
    "hardlink-through-symlink": lambda: [
        top, entry("Velmoor.app/link", tarfile.SYMTYPE, link="/etc"),
        entry("Velmoor.app/pw", tarfile.LNKTYPE, link="Velmoor.app/link/passwd")],
    "hardlink-to-symlink": lambda: [
        top, entry("Velmoor.app/link", tarfile.SYMTYPE, link="/etc/passwd"),
        entry("Velmoor.app/pw", tarfile.LNKTYPE, link="Velmoor.app/link")],
    "setuid": lambda: [
        top, entry("Velmoor.app/suid", mode=0o4755, data=b"s"), entry("Velmoor.app/sgid", mode=0o2755, data=b"g"),
        folder("Velmoor.app/sgid-folder/", 0o2775)],
    "device": lambda: [top, entry("Velmoor.app/null", tarfile.CHRTYPE, mode=0o666)],
    "block-device": lambda: [top, entry("Velmoor.app/disk", tarfile.BLKTYPE, mode=0o660)],
    "fifo": lambda: [top, entry("Velmoor.app/pipe", tarfile.FIFOTYPE)],
    "empty-path": lambda: [entry("velm-app", data=b"x")],
    "empty": lambda: [],
}

buffer = io.BytesIO()
with tarfile.open(fileobj=buffer, mode="w:gz", format=tarfile.GNU_FORMAT) as archive:
    for info, data in kinds[kind]():
        archive.addfile(info, data)
with open(out, "wb") as f:
    f.write(buffer.getvalue())
