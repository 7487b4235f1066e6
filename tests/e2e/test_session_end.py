"""The session's own endings: a lost carrier, keyboard inactivity, the time
limit and the operator's return to the board each end the door with their
errorlevel, and the door information file goes back to the board rewritten
(or, when EXITINFO.BBS was read, only that record)."""

import os
import signal
import struct
import time
import unittest

from lkp_harness import DoorTestCase, dos_lines

# How many times as fast as the test's clock the doors' clocks run in the
# time-limit case.
SPEED = 20

# A 52-line DOOR.SYS as a board writes it. The caller's name comes in mixed
# case and the seconds-left line disagrees with the minutes: the rewritten
# file shows the name in capitals and the seconds worked out from the minutes.
DOOR_SYS = [
    "COM1:", "38400", "8", "1", "38400", "Y", "Y", "Y", "Y", "Jane Caller",
    "Springfield, IL", "217-555-1234", "217-555-9876", "SECRET", "100", "42",
    "03/14/96", "9999", "45", "GR", "24", "N", "1,2,3", "2", "12/31/99", "17",
    "Y", "5", "12", "250", "999999", "05/21/70", "C:\\RA\\MSGS", "C:\\RA\\FILES",
    "John Sysop", "JANIE", "02:00", "Y", "Y", "Y", "7", "0", "01/01/96",
    "14:05", "09:12", "32768", "0", "300", "1200", "Regular caller", "0", "15",
]


def rewritten(lines, minutes):
    """What the door writes back for DOOR_SYS-like lines with `minutes` left."""
    out = list(lines)
    out[9] = out[9].upper()
    out[17] = str(minutes * 60)
    out[18] = str(minutes)
    return out


def exitinfo_record(size=700):
    """A 700-byte EXITINFO.BBS (the layout with the list tail, read and
    written as its first 644 bytes) with every mapped text valid, its
    carried bytes all different, and a time left at 435 the door must not
    take (it takes the text file's)."""
    record = bytearray((i * 131 + 7) & 0xFF for i in range(size))

    def text(at, value):
        record[at] = len(value)
        record[at + 1:at + 1 + len(value)] = value

    for at, value in ((241, b"JANE CALLER"), (277, b"Springfield"), (303, b"SECRET"),
                      (319, b"217-555-9876"), (332, b"217-555-1234"), (345, b"09:12"),
                      (351, b"03/14/96"), (400, b"02:00"), (420, b"14:05")):
        text(at, value)
    record[360] = 0x0E  # ANSI, page pausing, clear screen
    struct.pack_into("<H", record, 435, 999)
    return bytes(record)


class SessionEnd(DoorTestCase):

    def make_board(self, name, config_extra=(), door_sys=DOOR_SYS, exitinfo=None):
        board = self.board(name).standard()
        os.remove(board.bbs_dir / "DORINFO1.DEF")
        board.put(board.bbs_dir / "DOOR.SYS", dos_lines(door_sys))
        if exitinfo is not None:
            board.put(board.bbs_dir / "EXITINFO.BBS", exitinfo)
        board.config(["BBSDir %s" % board.bbs_dir, "Node 1"] + list(config_extra))
        return board

    def assertDoorSys(self, board, lines):
        got = (board.bbs_dir / "DOOR.SYS").read_bytes()
        self.assertEqual(got.split(b"\r\n"), [l.encode() for l in lines] + [b""])
        self.assertEqual(sorted(os.listdir(board.bbs_dir)),
                         sorted(["DOOR.SYS", "SYSDAT2.DAT"]
                                + (["EXITINFO.BBS"] if (board.bbs_dir / "EXITINFO.BBS").exists()
                                   else [])),
                         "no temporary file left behind")

    def test_lost_carrier(self):
        board = self.make_board("carrier")
        door = self.start_at_prompt(board)
        door.close()  # the caller's line is gone: the terminal's other end closed
        self.assertExit(door, 1)
        self.assertDoorSys(board, rewritten(DOOR_SYS, 45))

    def test_inactivity_hangs_up(self):
        board = self.make_board("idle", ["InactivityTimeout 2"])
        door = self.start_at_prompt(board)
        started = time.monotonic()
        door.send(b"1")  # a key restarts the count
        self.assertExit(door, 4, timeout=10)
        self.assertGreaterEqual(time.monotonic() - started, 1.9)
        self.assertTrue(bytes(door.transcript).endswith(b"\x1b[0m"), door.transcript[-40:])
        self.assertDoorSys(board, rewritten(DOOR_SYS, 45))

    def test_time_limit(self):
        # One caller with one minute left; one with 30 minutes whom the
        # door's own MaximumDoorTime holds to one and who gets the other 29
        # back at exit. Both run at once, on clocks SPEED times as fast as
        # the test's (libfaketime): the minute takes 60 / SPEED seconds here.
        # A door's clock has run at most SPEED times the test's time since
        # `started`, so door_seconds() never understates its time.
        def door_seconds():
            return (time.monotonic() - started) * SPEED

        one = self.make_board("one", door_sys=DOOR_SYS[:18] + ["1"] + DOOR_SYS[19:])
        held = self.make_board("held", ["MaximumDoorTime 1"],
                               door_sys=DOOR_SYS[:18] + ["30"] + DOOR_SYS[19:])
        started = time.monotonic()
        doors = [self.start(one, speed=SPEED), self.start(held, speed=SPEED)]
        for door in doors:
            door.wait_for_prompt()
        time.sleep(max(0.0, 50 / SPEED - (time.monotonic() - started)))
        running = []
        for door in doors:
            door.pump(0)
            running.append(door.proc.poll() is None)
        self.assertLess(door_seconds(), 60, "the doors took too long to start to look in time")
        for door, up in zip(doors, running):
            self.assertTrue(up, "ended before its minute\n" + door.dump())
        for door in doors:
            self.assertExit(door, 3, timeout=30 / SPEED + 2)
        self.assertGreaterEqual(door_seconds(), 59)
        self.assertDoorSys(one, rewritten(DOOR_SYS, 0))
        self.assertDoorSys(held, rewritten(DOOR_SYS, 29))

    def test_operator_return_rewrites_exitinfo_only(self):
        record = exitinfo_record()
        board = self.make_board("sigterm", exitinfo=record)
        door_sys = (board.bbs_dir / "DOOR.SYS").read_bytes()
        door = self.start_at_prompt(board)
        door.proc.send_signal(signal.SIGTERM)
        self.assertExit(door, 5)
        self.assertTrue(bytes(door.transcript).endswith(b"\x1b[0m"), door.transcript[-40:])
        self.assertEqual((board.bbs_dir / "DOOR.SYS").read_bytes(), door_sys)
        expected = bytearray(record)
        struct.pack_into("<H", expected, 435, 45)  # the time left, from DOOR.SYS
        got = (board.bbs_dir / "EXITINFO.BBS").read_bytes()
        self.assertEqual(len(got), len(record))
        diff = [i for i in range(len(got)) if got[i] != expected[i]]
        self.assertEqual(diff, [], "bytes that differ from the expected record")


if __name__ == "__main__":
    unittest.main()
