"""The Synchronet set-up as the README gives it: an External Program with
Native Executable and `lkp --node %# --dropfile %f LKP.CFG`, both of its
DOOR.SYS variants (GAP extended, 52 lines; GAP original, 31 lines and 21
blank ones), the caller's own node refused with Synchronet's own line, a
node past the board's end refused as Synchronet refuses it, and lkpcheck
on LKP.CFG's Node line and an unreadable node.dab."""

import os
import subprocess
import unittest

import lkp_harness

from hosts_trees import ACT_MAIN, ACT_XTRN, INUSE, WFC, SynchronetBoard, sbbs_node, snapshot
from lkp_harness import DoorTestCase, MESSAGE_PROMPT

CALLER = 3
NODES = [
    sbbs_node(INUSE, ACT_MAIN, user=1),
    sbbs_node(WFC),
    sbbs_node(INUSE, ACT_XTRN, user=2, aux=1),  # the caller, in the door
    sbbs_node(INUSE, ACT_MAIN, user=3),
]
NAMES = ["Sam Sysop", "Alice Caller", "Bob"]


def gap_door_sys(node, extended):
    """DOOR.SYS as xtrn_sec.cpp writes it for Alice on the node."""
    lines = ["COM0:", "38400", "8", str(node), "38400", "Y", "Y", "Y", "Y", "Alice Caller",
             "Springfield", "555-1212", "555-1212", "", "50", "10", "12/24/26", "2700", "45",
             "GR", "24", "N", "", "0", "00/00/00", "2", "Z", "0", "0", "0", "1024"]
    if extended:
        lines += ["00/00/00", "/sbbs/node%d/" % node, "/sbbs/data/", "Sam Sysop", "Alice",
                  "00:00", "Y", "N", "Y", "7", "0", "12/24/26", "16:00", "15:00", "999", "0",
                  "0", "0", "", "0", "0"]
    else:
        lines += [""] * 21
    return lines


class SynchronetSetUp(DoorTestCase):

    def sbbs(self, name, extended=True, line_ends="\r\n"):
        board = SynchronetBoard(os.path.join(self.tmp, name), NODES, NAMES,
                                [("LKP", "Lookabout")], node=1)  # LKP.CFG's Node 1
        self.drop = board.sbbs / ("node%d" % CALLER) / "DOOR.SYS"
        board.put(self.drop, "".join(l + line_ends for l in gap_door_sys(CALLER, extended)))
        return board

    def args(self):
        return ["--node", str(CALLER), "--dropfile", str(self.drop), "LKP.CFG"]

    def test_both_door_sys_variants_page_as_the_drop_files_node(self):
        for extended, ends in ((True, "\r\n"), (False, "\n")):
            with self.subTest(extended=extended):
                board = self.sbbs("x%d" % extended, extended, ends)
                door = self.start(board, args=self.args())
                door.wait_for_prompt()
                self.assertFrame(door.screen, 4, "Test Synchronet BBS")
                door.send(b"1\r")
                door.wait_for_text(MESSAGE_PROMPT, row=22, col=15)
                door.send(b"hi\r")
                self.assertExit(door, 0)
                self.assertIn(b"Node  3: \x01UAlice Caller\x01u sent you a message",
                              board.message_file(1).read_bytes())

    def test_own_node_and_nodes_past_the_end_are_refused_with_synchronets_lines(self):
        cases = [(str(CALLER), "There's no need to send a message to yourself."),
                 ("6", "Node 6 is not in use."),
                 ("2", "Node 2 is not in use.")]
        for digit, line in cases:
            with self.subTest(typed=digit):
                board = self.sbbs("n" + digit)
                before = snapshot(board.sbbs / "data")
                door = self.start(board, args=self.args())
                door.wait_for_prompt()
                door.send(digit.encode() + b"\r")
                door.wait_for_text(line, row=23, col=15)
                door.send(b" ")
                self.assertExit(door, 0)
                self.assertEqual(snapshot(board.sbbs / "data"), before)  # no message left


class SynchronetSetUpCheck(DoorTestCase):

    def check(self, board, args):
        p = subprocess.run(lkp_harness.lkpcheck_argv(args), cwd=board.door_dir,
                           env=board.environment(), capture_output=True, timeout=10)
        return p.returncode, p.stdout.decode("latin-1")

    def board(self, name="board"):
        board = SynchronetBoard(os.path.join(self.tmp, name), NODES, NAMES,
                                [("LKP", "Lookabout")], node=1)
        self.drop = board.sbbs / ("node%d" % CALLER) / "DOOR.SYS"
        board.put(self.drop, lkp_harness.dos_lines(gap_door_sys(CALLER, True)))
        return board

    def test_a_node_line_is_no_mismatch_where_the_drop_file_names_the_node(self):
        board = self.board()
        status, out = self.check(board, ["--dropfile", str(self.drop), "LKP.CFG"])
        self.assertEqual(status, 0, out)
        self.assertIn("node 3, from DOOR.SYS line 4 (the configuration's Node 1 counts only "
                      "where the drop file names no node)", out)
        self.assertNotIn("WARNING", out)
        # --node that disagrees is still worth a warning
        status, out = self.check(board, ["--node", "2", "--dropfile", str(self.drop), "LKP.CFG"])
        self.assertIn("WARNING: --node gives node 2 but DOOR.SYS line 4 says node 3", out)

    @unittest.skipIf(os.geteuid() == 0, "root reads every file")
    def test_unreadable_node_file(self):
        board = self.board()
        (board.ctrl / "node.dab").chmod(0)
        self.addCleanup((board.ctrl / "node.dab").chmod, 0o644)
        status, out = self.check(board, ["--dropfile", str(self.drop), "LKP.CFG"])
        self.assertNotEqual(status, 0)
        self.assertIn("make node.dab readable by the door's user", out)
        self.assertNotIn("line 2 must name", out)

    def test_missing_node_file(self):
        board = self.board()
        (board.ctrl / "node.dab").unlink()
        status, out = self.check(board, ["--dropfile", str(self.drop), "LKP.CFG"])
        self.assertNotEqual(status, 0)
        self.assertIn("node.dab does not exist yet: Synchronet writes it when its nodes first "
                      "start", out)


if __name__ == "__main__":
    unittest.main()
