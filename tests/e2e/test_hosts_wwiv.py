"""The door on a WWIV 5 board (LKHOST.CFG): rows read from instance.dat with
WWIV's names and location texts, invisible and idle instances shown as
waiting, pages left as WWIV's own instance messages."""

import json
import os
import socket
import subprocess
import unittest

import lkp_harness

from hosts_trees import (INVIS, LOC_CHAINS, LOC_DOWN, LOC_MAIN, MSG_AVAIL, ONLINE, WwivBoard,
                         snapshot)
from lkp_harness import DoorTestCase, MESSAGE_PROMPT, PROMPT, WAITING_FOR_CALL
from test_door32 import SocketDoor

SYSTEM = "Test WWIV BBS"

INSTANCES = [
    (1, ONLINE, LOC_MAIN, 0),              # 1: MSG_AVAIL not set, as on a stock board
    (2, ONLINE, LOC_CHAINS, 2),            # 2: the caller in this door's chain
    (3, 0, LOC_DOWN, 0),                   # 3: idle (WWIV marks it DOWN, "Offline")
    (1, ONLINE | INVIS, LOC_MAIN, 0),      # 4: invisible
    (4, ONLINE | MSG_AVAIL, 65535, 0),     # 5
]
HANDLES = ["SAM SYSOP", "ALICE CALLER", "BOB", "MARY-JO O'NEIL.JR"]
CHAINS = ["|#1Tradewars", "|#2Look|15about \x03" "3door"]


def row(name, activity):
    return name.ljust(22) + activity


class WwivRows(DoorTestCase):

    def wwiv(self, name="board"):
        return WwivBoard(os.path.join(self.tmp, name), INSTANCES, HANDLES, CHAINS)

    def test_rows(self):
        board = self.wwiv()
        before = snapshot(board.root)
        door = self.start_at_prompt(board)
        self.assertFrame(door.screen, 5, SYSTEM)
        want = [row("Sam Sysop", "Main Menu"),
                row("Alice Caller", "Chains: Door: Lookabout d"),
                WAITING_FOR_CALL,
                WAITING_FOR_CALL,
                row("Mary-Jo O'neil.Jr", "Waiting for Call")]
        for k, text in enumerate(want, 1):
            self.assertEqual(door.row(8 + k)[20:].rstrip(), text[:22 + 24].rstrip(), door.dump())
        door.send(b"\r")
        self.assertExit(door, 0)
        self.assertEqual(snapshot(board.root), before)


class WwivPages(DoorTestCase):

    def wwiv(self, name="board"):
        return WwivBoard(os.path.join(self.tmp, name), INSTANCES, HANDLES, CHAINS)

    def test_page_is_an_instance_message_never_replacing_one(self):
        board = self.wwiv()
        board.put(board.scratch(1) / "msg0.json", b"{}")
        before = snapshot(board.root)
        door = self.start_at_prompt(board)
        door.send(b"1\r")
        door.wait_for_text(MESSAGE_PROMPT, row=22, col=15)
        door.send(b'Say "hi" \\ bye\r')
        self.assertExit(door, 0)
        self.assertEqual((board.scratch(1) / "msg0.json").read_bytes(), b"{}")
        message = json.loads((board.scratch(1) / "msg1.json").read_text())
        daten = message.pop("daten")
        self.assertIsInstance(daten, int)
        self.assertEqual(message, {"message_type": "user", "from_instance": 2, "from_user": 2,
                                   "dest_inst": 1,
                                   "message": 'Alice Caller says: Say "hi" \\ bye'})
        after = snapshot(board.root)
        after.pop("wwiv/e/1/scratch/msg1.json")
        self.assertEqual(after, before)  # nothing else, no file left behind

    def test_instances_without_a_caller_are_refused(self):
        for digit in ("3", "4"):
            with self.subTest(instance=digit):
                board = self.wwiv("i" + digit)
                before = snapshot(board.root)
                door = self.start_at_prompt(board)
                door.send(digit.encode() + b"\r")
                door.wait_for_text("There is no user on instance %s." % digit, row=23, col=15)
                door.send(b" ")
                self.assertExit(door, 0)
                self.assertEqual(snapshot(board.root), before)

    def test_bad_board_directory(self):
        board = self.wwiv()
        os.remove(board.data / "instance.dat")
        status, out = board.run_plain()
        self.assertEqual(status, 1)
        self.assertEqual(out.decode().split("\n")[:2],
                         ["Error!", "WWIV's instance file %s/instance.dat cannot be read!"
                          % board.data])
        board.put(board.door_dir / "LKHOST.CFG", "wwiv\n%s\n" % self.tmp)
        status, out = board.run_plain()
        self.assertEqual(status, 1)
        self.assertIn("There is no readable WWIV config.json in %s" % self.tmp, out.decode())


class WwivDoor32(DoorTestCase):
    """WWIV on Linux writes DOOR32.SYS with comm type 0 even when it hands
    the caller's socket over, and the time left in seconds."""

    def test_socket_handed_over_with_comm_type_0(self):
        ours, theirs = socket.socketpair()
        self.addCleanup(ours.close)
        self.addCleanup(theirs.close)
        os.set_inheritable(theirs.fileno(), True)
        board = WwivBoard(os.path.join(self.tmp, "board"), INSTANCES, HANDLES, CHAINS,
                          door32_form=["0", str(theirs.fileno()), "38400", "WWIV 5.9", "2",
                                       "Alice Caller", "ALICE CALLER", "50", "2700", "1", "2"])
        door = SocketDoor(board.argv(), board.door_dir, board.environment(), theirs.fileno(), ours)
        self.addCleanup(door.kill)
        theirs.close()
        door.wait_for_text(PROMPT, row=21, col=15)  # everything came over the socket
        self.assertEqual(door.row(9)[20:].rstrip(), "Sam Sysop             Main Menu")
        door.send(b"\r")
        self.assertExit(door, 0)

    def test_time_left_in_seconds(self):
        board = WwivBoard(os.path.join(self.tmp, "board"), INSTANCES, HANDLES, CHAINS)
        board.put(board.bbs_dir / "DOOR32.SYS", lkp_harness.dos_lines(
            ["0", "0", "38400", "WWIV 5.9", "2", "Alice Caller", "ALICE CALLER", "50", "2700",
             "1", "2"]))
        p = subprocess.run([os.environ.get("LKPCHECK") or str(lkp_harness.REPO / "build/lkpcheck"),
                            str(board.config_path)], cwd=board.door_dir,
                           env=board.environment(), capture_output=True, timeout=10)
        self.assertIn(b"TimeLeft (minutes): 45, ANSI: on\n", p.stdout)


if __name__ == "__main__":
    unittest.main()
