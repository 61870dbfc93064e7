#!/usr/bin/env python3
"""Opens one of our backup files with independent code: cryptography's PBKDF2HMAC and AESGCM,
then Python's zipfile. Writes manifest.json and data.json next to the given output prefix so
the caller can compare them with its own reading."""
import io
import struct
import sys
import zipfile

from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.kdf.pbkdf2 import PBKDF2HMAC


def main(path, passphrase, out_prefix):
    raw = open(path, "rb").read()
    assert raw[:4] == b"QBE1", raw[:4]
    salt, iv, body = raw[4:20], raw[20:32], raw[32:]
    key = PBKDF2HMAC(algorithm=hashes.SHA256(), length=32, salt=salt, iterations=150000).derive(passphrase.encode())
    archive = AESGCM(key).decrypt(iv, body, None)
    assert len(raw) == len(archive) + 48
    with zipfile.ZipFile(io.BytesIO(archive)) as z:
        assert z.testzip() is None
        infos = z.infolist()
        assert [i.filename for i in infos] == ["manifest.json", "data.json"], [i.filename for i in infos]
        for info in infos:
            assert info.flag_bits == 0 and info.create_version == 20 and info.extract_version == 20
            assert struct.unpack_from("<I", archive, info.header_offset)[0] == 0x04034B50
        for name in ("manifest.json", "data.json"):
            open(out_prefix + name, "wb").write(z.read(name))
    print("ok")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3])
