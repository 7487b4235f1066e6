#!/usr/bin/env python3
"""Writes the seed corpora, tests/fuzz/corpus/<target>/, from the demo board's
files (examples/demo) and the shapes the unit tests use. Run it again after
changing a fixture; the seeds are small and committed."""

import pathlib
import shutil

HERE = pathlib.Path(__file__).resolve().parent
DEMO = HERE.parent.parent / "examples" / "demo"
CORPUS = HERE / "corpus"


def demo(name):
    return (DEMO / name).read_bytes()


def u16(n):
    return bytes([n & 0xFF, n >> 8 & 0xFF])


def record(name, alias):
    r = bytearray(256)
    r[: len(name)] = name
    r[200 : 200 + len(alias)] = alias
    return bytes(r)


def seeds():
    actions = demo("LKACTION.CFG")
    log = (b"Ann Lee logged on\r\nRead mail\r\nEntered door 7\r\n"
           b"Bob Ray logged on at 12:00\r\nFile area 3\r\n")
    yield "node_dirs", "demo", demo("LKNODES.CFG")
    yield "node_dirs", "dos", b"C:\\BBS\\NODE1\\\r\nnode2\r\n\r\n/srv/bbs/node4\x1aNODE5\r\n"
    yield "node_dirs", "long", b"A" * 120 + b"\nB\n"

    yield "activity_table", "demo", actions
    yield "activity_table", "edges", (b"; comment\r\n\r\nno percent\n"
                                      b"Read mail%Reading mail\nx%\n%empty ends\nafter%x\n")
    yield "activity_table", "long", b"P" * 30 + b"%" + b"A" * 40 + b"\n" + b"y%z"
    # 200 comment lines, then entries: past the reader's buffer once expanded
    yield "activity_table", "expanded", b"; comment line\n\xfe\x10Read mail%Reading mail\n"

    yield "callers_log", "demo", actions + b"\0" + log
    yield "callers_log", "cases", (b"Read mail%Reading mail\ndoor%In a door\nDoor 7%Trade Wars\n\0"
                                   b"Ann logged\nx Door 7 door\nRead\r mail\n\x1aBob logged\n")
    yield "callers_log", "pieces", b"ab%AB\n\0" + b"x" * 98 + b"ab" + b"y" * 150 + b" logged\n"
    # one line of about 1.1 MiB after the log-on: beyond the scan's window
    yield "callers_log", "window", (b"door%In a door\n\0Ann logged\nenter door\xfe\x04z"
                                    + b"\xfe\xff" * 5 + b"\n")

    yield "user_file", "exact", (bytes([7, 0]) + b"Ann Lee" + record(b"Ann Leeds", b"Leeds")
                                 + record(b"Ann Lee", b"Annie") + b"partial")
    yield "user_file", "prefix", bytes([3, 0]) + b"Bob" + record(b"Bobby", b"Bobster")
    yield "user_file", "many", (bytes([3, 0]) + b"Cat" + record(b"Zed", b"z") + b"\xfe\xff"
                                + record(b"Cat", b"Kitty"))

    yield "page_file", "two", b"\x00Ann says: hello\r\n\rBob says: hi\r\n\r"
    yield "page_file", "lower", b"\x01Ann says: one page\r\n\r"
    yield "page_file", "ctrlz", b"\x00" + b"L" * 120 + b"\r\n\rnext\x1atail\n"

    sysdat2 = demo("BBS/SYSDAT2.DAT")
    sysdat1 = demo("BBS/SYSDAT1.DAT")
    yield "system_locator", "demo", bytes([len(sysdat2)]) + sysdat2 + sysdat1
    yield "system_locator", "drive", bytes([81]) + (b"C:\\" + bytes(78)) + sysdat1
    yield "system_locator", "here", bytes([0x80 | 81 - 0]) + bytes(81) + sysdat1[:97]
    yield "system_locator", "short", bytes([40]) + bytes(40) + u16(3)

    yield "key_decoder", "keys", (b"\x00a\x00\r\x00\n\x00\x7f\x08\x02A\x09O\x0ax"
                                  b"\x0b\xf1\x0c\x01\x0d\x02\x18\x01\x0e\x0f\x00\x02\x00\xff")
    yield "key_decoder", "raw", b"ab\x1b[A\x1bOP\x1b[15~\r\n\r\x00\xff\xff\xff\xfb\x01\xff\xfa\x18x\xff\xf0"

    yield "host_path", "dos", b"\x00node1\\nwork\\callers.log"
    yield "host_path", "drive", b"\x01/srv/bbs\x00C:\\BBS\\MWORK\\USERS.DAT"
    yield "host_path", "native", b"\x00/tmp/../tmp/./x/"


def main():
    if CORPUS.exists():
        shutil.rmtree(CORPUS)
    for target, name, data in seeds():
        d = CORPUS / target
        d.mkdir(parents=True, exist_ok=True)
        (d / name).write_bytes(data)


if __name__ == "__main__":
    main()
