"""The door on a Mystic 1.10 board (LKHOST.CFG): rows read from each node's
chat<N>.dat, invisible and free nodes shown as waiting, pages left as
Mystic's own node messages in the target's chat.tmp, refusals in Mystic's
words, and a mystic.dat of another version refused. The board's files are
laid out by the door's own record tables (hosts_trees.mystic_layout), which
Free Pascal's layout of the host's records checks (tests/mystic)."""

import os
import shutil
import subprocess
import unittest

import lkp_harness

from hosts_trees import MysticBoard, mystic_chat, mystic_record, snapshot
from lkp_harness import DoorTestCase, MESSAGE_PROMPT, WAITING_FOR_CALL

SYSTEM = "Test Mystic BBS"

CHATS = [
    mystic_chat("Sam |12Sysop", action="|11Reading |03messages"),    # 1
    mystic_chat("|14Alice", action="Running Lookabout"),            # 2: the caller's own
    None,                                                           # 3: no chat3.dat
    mystic_chat("Gone", active=False),                              # 4: left inactive
    mystic_chat("Hidden", invisible=True),                          # 5: invisible
    mystic_chat("Bob", available=False),                            # 6: unavailable
    mystic_chat("Carol", action="Multi-node chat", available=False, in_chat=True),  # 7
]


def row(name, activity):
    return name.ljust(22) + activity


class MysticRows(DoorTestCase):

    def test_rows_through_door32_on_standard_input(self):
        # DOOR32.SYS as Mystic's D3 writes it on Linux (telnet, handle 0):
        # the door runs on Mystic's own terminal.
        board = MysticBoard(os.path.join(self.tmp, "board"), CHATS)
        before = snapshot(board.root)
        door = self.start_at_prompt(board)
        self.assertFrame(door.screen, 7, SYSTEM)
        want = [row("Sam Sysop", "Reading messages"),
                row("Alice", "Running Lookabout"),
                WAITING_FOR_CALL, WAITING_FOR_CALL, WAITING_FOR_CALL,
                row("Bob", "Main Menu"),
                row("Carol", "Multi-node chat")]
        for k, text in enumerate(want, 1):
            self.assertEqual(door.row(8 + k)[20:].rstrip(), text, door.dump())
        door.send(b"\r")
        self.assertExit(door, 0)
        self.assertEqual(snapshot(board.root), before)


class MysticPages(DoorTestCase):

    def test_page_is_one_node_message_behind_those_waiting(self):
        board = MysticBoard(os.path.join(self.tmp, "board"), CHATS)
        waiting = mystic_record("NodeMsgRec", FromNode=6, FromWho="Bob", ToWho="Sam Sysop",
                                Message="first", MsgType=3, Room=0)
        board.put(board.mystic / "temp1" / "chat.tmp", waiting)
        before = snapshot(board.root)
        door = self.start_at_prompt(board)
        door.send(b"1\r")
        door.wait_for_text(MESSAGE_PROMPT, row=22, col=15)
        door.send(b"Hi |CL there|12 |PA\r")
        self.assertExit(door, 0)
        self.assertEqual(board.messages(1)[1:], [{
            "FromNode": 2, "FromWho": "Alice", "ToWho": "Sam Sysop",
            # Shown by Mystic as typed: "|PI" is its literal bar.
            "Message": "Hi |PICL there|PI12 |PIPA", "MsgType": 3, "Room": 0}])
        after = snapshot(board.root)
        self.assertEqual(after.pop("mystic/temp1/chat.tmp")[:len(waiting)], waiting)
        before.pop("mystic/temp1/chat.tmp")
        self.assertEqual(after, before)  # nothing else written, nothing left behind

    def test_refusals_in_mystics_words(self):
        cases = [("2", "That user is marked unavailable."),      # the caller's own node
                 ("3", "No one is logged in on that node!"),     # no chat file
                 ("4", "No one is logged in on that node!"),     # inactive
                 ("5", "No one is logged in on that node!"),     # invisible
                 ("6", "Sorry, this user is marked as unavailable."),
                 ("7", "Sorry, this user is marked as unavailable.")]  # in chat
        for digit, line in cases:
            with self.subTest(node=digit):
                board = MysticBoard(os.path.join(self.tmp, "n" + digit), CHATS)
                before = snapshot(board.root)
                door = self.start_at_prompt(board)
                door.send(digit.encode() + b"\r")
                door.wait_for_text(line, row=23, col=15)
                door.send(b" ")
                self.assertExit(door, 0)
                self.assertEqual(snapshot(board.root), before)


class MysticSetUp(DoorTestCase):

    def lkpcheck(self, board):
        p = subprocess.run(lkp_harness.lkpcheck_argv([str(board.config_path)]),
                           cwd=board.door_dir, env=board.environment(), capture_output=True,
                           timeout=10)
        return p.stdout.decode("latin-1")

    def test_refused_boards(self):
        board = MysticBoard(os.path.join(self.tmp, "board"), CHATS)
        dat = board.mystic / "mystic.dat"
        good = dat.read_bytes()
        cases = [
            ("Mystic\n\n", good,
             "Line 2 of your LKHOST.CFG must name the Mystic root (where mystic.dat is)!"),
            ("Mystic\n%s\n" % self.tmp, good,
             "There is no readable Mystic %s/mystic.dat (line 2 of your LKHOST.CFG)!" % self.tmp),
            ("Mystic\n%s\n" % board.mystic, b"\x081.12 A48" + good[9:],
             "Mystic's %s is of data version \"1.12 A48\": the door reads Mystic 1.10's layout "
             "(data version 1.10 A11, 5282 bytes) only!" % dat),
            ("Mystic\n%s\n" % board.mystic, good[:5120],
             "Mystic's %s is 5120 bytes long: the door reads Mystic 1.10's layout (data "
             "version 1.10 A11, 5282 bytes) only!" % dat),
        ]
        for lkhost, mystic_dat, line in cases:
            with self.subTest(line=line):
                board.put(board.door_dir / "LKHOST.CFG", lkhost)
                dat.write_bytes(mystic_dat)
                status, out = board.run_plain()
                self.assertEqual(status, 1)
                self.assertEqual(out.decode().split("\n")[:2], ["Error!", line])
                self.assertIn('the door stops with "%s" (errorlevel 1)' % line,
                              self.lkpcheck(board))

    def test_lkpcheck_reads_the_board_as_the_door(self):
        board = MysticBoard(os.path.join(self.tmp, "board"), CHATS)
        report = self.lkpcheck(board)
        for text in ['data version "1.10 A11" (Mystic 1.10 A11 to A38)',
                     "node count: 7 (inetTNNodes, the telnet nodes)",
                     'node 1: active yes, name "Sam Sysop", action "Reading messages"',
                     "node 3: no %s/chat3.dat (nobody on the node)" % board.data,
                     'a page is refused: "That user is marked unavailable."',
                     'a page is refused: "Sorry, this user is marked as unavailable."']:
            self.assertIn(text, report)
        self.assertIn("The door would start. No problems found.", report)
        # Mystic makes a node's temp directory when the node starts.
        shutil.rmtree(board.mystic / "temp1")
        self.assertIn("WARNING: node 1: its temp directory %s/temp1 was not found: pages to it "
                      "fail" % board.mystic, self.lkpcheck(board))

    def test_lkpcheck_catches_the_node_left_out(self):
        # Mystic's DD writes DORINFO1.DEF, which has no node: without --node %3
        # the door would run as node 1, whose caller is someone else.
        board = MysticBoard(os.path.join(self.tmp, "dd"), CHATS)
        os.remove(board.bbs_dir / "DOOR32.SYS")
        board.config(lines=["BBSDir %s" % board.bbs_dir])
        board.dorinfo(system=SYSTEM, lines=[SYSTEM, "SAM", "SYSOP", "COM1", "38400 BAUD,N,8,1",
                                            "0", "Alice", "", "Springfield", "1", "20", "45",
                                            "-1"])
        report = self.lkpcheck(board)
        self.assertIn("node 1's chat1.dat says \"Sam Sysop\" is on it", report)
        self.assertIn("--node N", report)
        # The same with the node given: nothing to warn of.
        p = subprocess.run(lkp_harness.lkpcheck_argv(["--node", "2", str(board.config_path)]),
                           cwd=board.door_dir, env=board.environment(), capture_output=True,
                           timeout=10)
        self.assertIn("The door would start. No problems found.", p.stdout.decode("latin-1"))

    def test_lkpcheck_says_what_to_fix_in_the_access(self):
        board = MysticBoard(os.path.join(self.tmp, "access"), CHATS)
        waiting = board.put(board.mystic / "temp6" / "chat.tmp", b"")
        if os.geteuid() == 0:
            # Readable by all, writable by the owner only: another user may
            # not leave a page.
            os.chmod(board.root.parent, 0o755)
            for path in [board.root] + list(board.root.rglob("*")):
                os.chmod(path, 0o755 if path.is_dir() else 0o644)
            args = ["--as", "nobody", str(board.config_path)]
        else:
            os.chmod(waiting, 0o444)
            os.chmod(board.mystic / "temp1", 0o555)
            self.addCleanup(os.chmod, board.mystic / "temp1", 0o755)
            args = [str(board.config_path)]
        p = subprocess.run(lkp_harness.lkpcheck_argv(args), cwd=board.door_dir,
                           env=board.environment(), capture_output=True, timeout=30)
        problems = [line.strip() for line in
                    p.stdout.decode("latin-1").split("\nSummary: ")[1].splitlines()
                    if line.strip().startswith("WARNING:")]
        for words in (("node 1: its temp directory", "is not writable for", "chmod"),
                      ("temp6/chat.tmp is not writable for", "pages to node 6 fail")):
            self.assertTrue(any(all(w in line for w in words) for line in problems),
                            "%s\n%s" % (words, problems))


if __name__ == "__main__":
    unittest.main()
