#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets in tests/fuzz/corpus/: small files of the
kinds the program reads (note texts and INI files in each encoding it knows, with the
damage it must survive, and update descriptions). Run from the repository root."""
import base64
import struct
import os

root = os.path.join("tests", "fuzz", "corpus")
note = "今日日程：\r\n九点开会\r\n买菜\r\n"
ini = "; 设置\r\n[Music]\r\nClockMusic=D:/音乐/闹钟.wav\r\n[System]\r\nStyle=WLM\r\nAutorun=1\r\n"

def texts(body):
    utf8 = body.encode("utf-8")
    return {
        "utf8": utf8,
        "utf8_bom": b"\xef\xbb\xbf" + utf8,
        "utf8_two_boms": b"\xef\xbb\xbf\xef\xbb\xbf" + utf8,
        "utf8_cut_at_end": utf8 + "记".encode("utf-8")[:2],
        "utf8_stray_byte": utf8[:9] + b"\xe6" + utf8[9:],
        "utf16le_bom": b"\xff\xfe" + body.encode("utf-16-le"),
        "utf16be_bom": b"\xfe\xff" + body.encode("utf-16-be"),
        "utf16le_odd_byte": b"\xff\xfe" + body.encode("utf-16-le") + b"x",
        "utf16le_lone_surrogate": b"\xff\xfe" + b"\x00\xd8" + body.encode("utf-16-le"),
        "gb18030": body.encode("gb18030"),
        "gb18030_cut": body.encode("gb18030")[:-3],
        "lf_only": body.replace("\r\n", "\n").encode("utf-8"),
        "cr_only": body.replace("\r\n", "\r").encode("utf-8"),
        "empty": b"",
    }

def write(target, name, data):
    d = os.path.join(root, target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)

for name, data in texts(note).items():
    write("text_decoder", name, data)
for name, data in texts(ini).items():
    write("ini_file", name, data)
write("ini_file", "no_section", b"Style=air\r\n=x\r\n[\r\n]\r\n")
write("ini_file", "no_final_break", b"[System]\r\nStyle=air")
# Damaged text that reads as GB18030 only by a narrow margin (found by the fuzzer).
write("ini_file", "gb18030_tips_to_utf8", base64.b64decode(
    "OyDorr7nva4N5gpbTXVzaWNdDQpDbG9ja011c2ljPUQ6L+mfs7nkkC/pl7npkp8ud2F2DQpbU3lzdGVtXQ0KU3R5bGU9V0xNDQpBdXRvcnVuPTENCg=="))

desc = ("[Update]\nApplication=青雀日程助手\nVersion=3.26\nDate=2026-12-01 00:00:00\n"
        "Expires=2026-12-31 00:00:00\n[File1]\nName=CorvinaDesktop\nSize=123\n"
        "SHA256=" + "ab" * 32 + "\n").encode("utf-8")
write("update_description", "full", desc)
write("update_description", "two_files", desc + b"[File2]\nName=helper.dat\nSize=0\nSHA256=" + b"00" * 32 + b"\n")
write("update_description", "no_dates", desc.replace(b"Date=2026-12-01 00:00:00\nExpires=2026-12-31 00:00:00\n", b""))
write("update_description", "bad_name", desc.replace(b"Name=CorvinaDesktop", b"Name=../x"))
write("update_description", "crlf_bom", b"\xef\xbb\xbf" + desc.replace(b"\n", b"\r\n"))
write("update_description", "signature_inside", desc + b"[Signature]\nEd25519=" + b"00" * 64 + b"\n")

# Web host frames: a length, a type, a view id, the arguments as one list of tagged values.
def value(v):
    if isinstance(v, bool):
        return b"t" if v else b"f"
    if isinstance(v, int):
        return b"i" + struct.pack(">q", v)
    if isinstance(v, str):
        b = v.encode("utf-8")
        return b"s" + struct.pack(">I", len(b)) + b
    if isinstance(v, bytes):
        return b"y" + struct.pack(">I", len(v)) + v
    return b"l" + struct.pack(">I", len(v)) + b"".join(value(x) for x in v)

def frame(kind, view, args):
    payload = bytes([kind]) + struct.pack(">i", view) + value(list(args))
    return struct.pack(">I", len(payload)) + payload

hello = frame(31, 0, [2, b"0f" * 32])
write("web_host_protocol", "hello_then_messages", hello + frame(32, 1, []) + frame(33, 1, [True])
      + frame(35, 1, [7, False]) + frame(37, 1, ["https://例子.cn/?q=天气"]))
write("web_host_protocol", "create_navigate", frame(1, 3, [0x7fffffff12345678, 640, 480])
      + frame(3, 3, ["http://example.com/"]) + frame(8, 3, [300, 200]))
write("web_host_protocol", "still", frame(36, 2, [12, b"\x89PNG\r\n\x1a\n" + bytes(200)]))
write("web_host_protocol", "nested", frame(8, -1, [[1, [[False, "x"]]], ""]))
write("web_host_protocol", "cut_short", (hello + frame(3, 1, ["https://x/"]))[:-4])
write("web_host_protocol", "huge_length", b"\xff\xff\xff\xf0" + b"\x20\0\0\0\0")
write("web_host_protocol", "deep", struct.pack(">I", 5 + 5 * 40) + b"\x20\0\0\0\0" + b"l\0\0\0\x01" * 40)
bad_utf8 = bytes([37]) + struct.pack(">i", 1) + b"l\0\0\0\x01" + b"s\0\0\0\x02\xff\xfe"
write("web_host_protocol", "bad_utf8", struct.pack(">I", len(bad_utf8)) + bad_utf8)
