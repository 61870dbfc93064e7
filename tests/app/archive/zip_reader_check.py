#!/usr/bin/env python3
"""Checks an archive written by our ZIP writer with Python's zipfile, or writes one with it.

check <archive> <expected.json>: every entry must pass testzip(), carry flag bits 0, versions
20, a local header at the offset the central directory gives, and hold the expected bytes
(hex). write <archive>: writes two entries (one deflated, one stored) for our reader."""
import json
import struct
import sys
import zipfile


def check(path, expected_path):
    expected = json.load(open(expected_path))
    raw = open(path, "rb").read()
    with zipfile.ZipFile(path) as archive:
        assert archive.testzip() is None, "bad CRC"
        names = [info.filename for info in archive.infolist()]
        assert names == list(expected), names
        for info in archive.infolist():
            assert info.flag_bits == 0, info.flag_bits
            assert info.create_version == 20 and info.extract_version == 20
            assert info.extra == b"" and info.comment == b""
            signature, = struct.unpack_from("<I", raw, info.header_offset)
            assert signature == 0x04034B50, hex(signature)
            assert archive.read(info.filename) == bytes.fromhex(expected[info.filename])
    print("ok")


def write(path):
    with zipfile.ZipFile(path, "w") as archive:
        archive.writestr("deflated.json", json.dumps({"rows": list(range(500))}), zipfile.ZIP_DEFLATED)
        archive.writestr("stored.txt", "سلام", zipfile.ZIP_STORED)
    print("ok")


if __name__ == "__main__":
    if sys.argv[1] == "check":
        check(sys.argv[2], sys.argv[3])
    else:
        write(sys.argv[2])
