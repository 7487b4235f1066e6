"""The door on a Synchronet board (LKHOST.CFG): rows read from node.dab
with the host's own texts and privacy, pages left as Synchronet's own node
messages, refusals as Synchronet refuses."""

import fcntl
import os
import struct
import time
import unittest

from hosts_trees import (ACT_MAIN, ACT_RMSG, ACT_XTRN, ANON, EXT, INUSE, LOGON, NMSG, POFF,
                         QUIET, WFC, SynchronetBoard, sbbs_node, snapshot)
from lkp_harness import DoorTestCase, MESSAGE_PROMPT, PROMPT, WAITING_FOR_CALL

SYSTEM = "Test Synchronet BBS"
REFUSAL_ROW = 23

NODES = [
    sbbs_node(INUSE, ACT_MAIN, user=1),                      # 1
    sbbs_node(INUSE, ACT_XTRN, user=2, aux=2),               # 2: the caller in this door
    sbbs_node(QUIET, ACT_MAIN, user=3),                      # 3: hidden
    sbbs_node(INUSE, ACT_RMSG, user=4, misc=ANON),           # 4
    sbbs_node(LOGON),                                        # 5
    sbbs_node(WFC),                                          # 6
    sbbs_node(INUSE, ACT_XTRN, user=5, misc=POFF),           # 7: external program menu
    sbbs_node(INUSE, ACT_MAIN, user=6, misc=EXT),            # 8: text in node.exb
]
NAMES = ["Sam Sysop", "Alice Caller", "Quiet Quentin", "Anon Ann", "Bob", ""]
PROGRAMS = [("BULLSEYE", "BullsEye! Bulletins"), ("LKP", "Lookabout")]


def row(name, activity):
    return name.ljust(22) + activity


EXPECTED_ROWS = [
    row("Sam Sysop", "at main menu"),
    row("Alice Caller", "running Lookabout"),
    WAITING_FOR_CALL,
    row("UNKNOWN USER", "reading messages"),
    row("", "At login prompt"),
    WAITING_FOR_CALL,
    row("Bob", "at external program menu"),
    row("DELETED USER", "playing chess on node 8"),  # node.exb, cut to 24
]


class SynchronetRows(DoorTestCase):

    def sbbs(self, name="board", nodes=NODES):
        return SynchronetBoard(os.path.join(self.tmp, name), nodes, NAMES, PROGRAMS,
                               ext={8: b"playing \x01hchess\x01n on node 8 again"})

    def test_rows_privacy_and_system_name(self):
        board = self.sbbs()
        door = self.start_at_prompt(board)
        self.assertFrame(door.screen, 8, SYSTEM)
        for k, want in enumerate(EXPECTED_ROWS, 1):
            self.assertEqual(door.row(8 + k)[20:].rstrip(), want.rstrip(), door.dump())
            if want != WAITING_FOR_CALL:
                self.assertEqual(door.text_at(8 + k, 21, 22), want[:22].ljust(22))
        door.send(b"\r")
        self.assertExit(door, 0)

    def test_no_dos_board_files_needed(self):
        board = self.sbbs()
        for name in ("LKNODES.CFG", "LKACTION.CFG"):
            self.assertFalse((board.door_dir / name).exists())
        before = snapshot(board.root)
        door = self.start_at_prompt(board)
        door.send(b"\r")
        self.assertExit(door, 0)
        self.assertEqual(snapshot(board.root), before)


class SynchronetPages(DoorTestCase):

    def sbbs(self, name="board"):
        return SynchronetBoard(os.path.join(self.tmp, name), NODES, NAMES, PROGRAMS)

    def test_page_is_the_hosts_node_message(self):
        board = self.sbbs()
        board.put(board.message_file(1), b"earlier\r\n")
        before = snapshot(board.root)
        door = self.start_at_prompt(board)
        door.send(b"1\r")
        door.wait_for_text(MESSAGE_PROMPT, row=22, col=15)
        door.send(b"Lunch at noon?\r")
        self.assertExit(door, 0)
        self.assertEqual(
            board.message_file(1).read_bytes(),
            b"earlier\r\n\x07\x01_\x01w\x01hNode  2: \x01UAlice Caller\x01u sent you a message:"
            b"\r\n\x01w\x01h\x014Lunch at noon?\x01n\r\n")
        # node.dab: only node 1's NMSG bit changed.
        want = bytearray(before["sbbs/ctrl/node.dab"])
        misc_at = 7
        struct.pack_into("<H", want, misc_at, struct.unpack_from("<H", want, misc_at)[0] | NMSG)
        after = snapshot(board.root)
        self.assertEqual(after.pop("sbbs/ctrl/node.dab"), bytes(want))
        after.pop("sbbs/data/msgs/n001.msg")
        before.pop("sbbs/ctrl/node.dab")
        before.pop("sbbs/data/msgs/n001.msg")
        self.assertEqual(after, before)

    def test_refusals_as_the_host_refuses(self):
        cases = [("7", "Don't bug Bob."),          # paging turned off
                 ("6", "Node 6 is not in use."),   # waiting
                 ("3", "Node 3 is not in use."),   # quiet: hidden from callers
                 ("5", "Node 5 is not in use.")]   # at the login prompt
        for digit, line in cases:
            with self.subTest(node=digit):
                board = self.sbbs("n" + digit)
                before = snapshot(board.root)
                door = self.start_at_prompt(board)
                door.send(digit.encode() + b"\r")
                door.wait_for_text(line, row=REFUSAL_ROW, col=15)
                self.assertNotIn(MESSAGE_PROMPT, door.row(22))
                door.send(b" ")
                self.assertExit(door, 0)
                self.assertEqual(snapshot(board.root), before)

    def test_message_bit_set_while_the_host_holds_the_record(self):
        board = self.sbbs()
        # Another node holds node 1's record locked for a moment, as the
        # host does while it updates it; the bit waits for the lock.
        fd = os.open(board.ctrl / "node.dab", os.O_RDWR)
        self.addCleanup(os.close, fd)
        F_OFD_SETLK = 37
        lock = struct.pack("hhqqi", fcntl.F_WRLCK, 0, 0, 15, 0)
        fcntl.fcntl(fd, F_OFD_SETLK, lock)
        door = self.start_at_prompt(board)
        door.send(b"1\r")
        door.wait_for_text(MESSAGE_PROMPT, row=22, col=15)
        door.send(b"Hi\r")
        time.sleep(0.5)
        self.assertIsNone(door.proc.poll(), "the door should wait for the record lock")
        fcntl.fcntl(fd, F_OFD_SETLK, struct.pack("hhqqi", fcntl.F_UNLCK, 0, 0, 15, 0))
        self.assertExit(door, 0)
        self.assertTrue(board.node_record(1)[5] & NMSG)


class SynchronetHostFile(DoorTestCase):

    def test_bad_lkhost_cfg(self):
        cases = [
            ("unknown host", b"Maximus\r\n/x\r\n",
             "Line 1 of your LKHOST.CFG must name the host: Synchronet, WWIV, Mystic or"
             " ENiGMA!"),
            ("no directory", b"synchronet\r\n",
             "Line 2 of your LKHOST.CFG must name Synchronet's ctrl directory!"),
            ("no main.ini", b"SYNCHRONET\r\n{tmp}\r\n",
             "There is no readable main.ini in Synchronet's ctrl directory {tmp}"),
            ("no node.dab", b"Synchronet\r\n{ctrl}\r\n",
             "Synchronet's node file {ctrl}/node.dab cannot be read!"),
        ]
        for name, text, message in cases:
            with self.subTest(name):
                board = SynchronetBoard(os.path.join(self.tmp, name.replace(" ", "_")), NODES,
                                        NAMES)
                os.remove(board.ctrl / "node.dab")
                fill = {"tmp": self.tmp, "ctrl": str(board.ctrl)}
                board.put(board.door_dir / "LKHOST.CFG", text.decode().format(**fill))
                status, out = board.run_plain()
                self.assertEqual(status, 1)
                lines = out.decode().split("\n")
                self.assertEqual(lines[0], "Error!")
                self.assertTrue(lines[1].startswith(message.format(**fill)), out)


if __name__ == "__main__":
    unittest.main()
