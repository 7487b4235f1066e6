"""The node rows: who is on each node, by alias where the user file has one,
and what they are doing, taken from each node's callers log."""

import os
import stat
import struct
import subprocess
import unittest

from lkp_harness import DoorTestCase, WAITING_FOR_CALL, lkpcheck_argv, pc_colour

SYSTEM = "Lookabout Test BBS"
ROW_COL = 21      # where every node row starts
ROW_WIDTH = 80 - ROW_COL + 1


def name_field(name):
    return name[:22].ljust(22)


class NodeRows(DoorTestCase):

    def board_with(self, nodes, actions, users, node_count):
        """nodes: callers log lines per node (None: no callers log)."""
        board = self.board().standard(node_count=node_count)
        board.actions(actions)
        if users is not None:
            board.users(users)
        for k, lines in enumerate(nodes, 1):
            if lines is not None:
                board.callers_log(board.node_dir(k), lines)
        return board

    def assertRows(self, door, expected):
        for k, status in enumerate(expected, 1):
            row = 8 + k
            self.assertText(door.screen, row, ROW_COL, status.ljust(ROW_WIDTH),
                            title="node %d" % k)
            self.assertText(door.screen, row, ROW_COL, status, 10, title="node %d" % k)

    def test_three_node_board(self):
        actions = ["File Area%Browsing files", "Download%Downloading", "Chat%In chat"]
        long_name = "Bartholomew Fitzgerald-Smythes"
        self.assertEqual(len(long_name), 30)
        nodes = [
            # An alias; both patterns in the line: the later table entry wins.
            ["Jane Caller logged on at 10:02", "Entered File Area",
             "File Area: Download started"],
            # No user record: the log name, cut at 22, activity at column 43.
            [long_name + " logged on at 10:05", "Chat requested"],
            # No callers log at all.
            None,
        ]
        users = [("Someone Else", "Other"), ("Jane Caller", "Janie")]
        door = self.start_at_prompt(self.board_with(nodes, actions, users, 3))
        self.assertFrame(door.screen, 3, SYSTEM)
        self.assertRows(door, [name_field("Janie") + "Downloading",
                               "Bartholomew Fitzgerald" + "In chat",
                               WAITING_FOR_CALL])
        self.assertText(door.screen, 10, 43, "In chat", 10)
        # The idle text is not padded out to the name field.
        self.assertNotEqual(door.colour_at(11, ROW_COL + len(WAITING_FOR_CALL)),
                            pc_colour(10), door.dump())

    def test_names_and_aliases(self):
        users = [("Samantha Jones", "Sammy"), ("Sam", "Samwise"),
                 ("Quiet Person", ""), ("jane doe", "lowercase")]
        cases = [
            # callers log, row shown
            (["Sam logged on"], name_field("Samwise")),           # exact beats earlier prefix
            (["Saman logged on"], name_field("Sammy")),           # prefix of a longer name
            (["Chat requested"], name_field("") + "In chat"),     # no name: not looked up
            (["Quiet Person logged on"], name_field("")),         # empty alias
            (["Jane Doe logged on"], name_field("Jane Doe")),     # case differs: no match
            (["Old Caller logged on", "Chat requested", "Sam logged on"],
             name_field("Samwise") + "In chat"),                 # last name, earlier activity
            (["Lee Logged on"], name_field("")),                  # capital L: no name
            (["Chat Master logged on"], name_field("Chat Master")),  # log-on line: no activity
        ]
        door = self.start_at_prompt(self.board_with(
            [log for log, _ in cases], ["Chat%In chat"], users, 8))
        self.assertFrame(door.screen, 8, SYSTEM)
        self.assertRows(door, [row for _, row in cases])

    def test_control_bytes_shown_as_plain_text(self):
        nodes = [
            ["Evil\x1b[2J\x1b[31mGuy logged on"],
            ["Mallory logged on", "Chat now"],
            ["Tab\tBell\x07Back\x08 logged on"],
        ]
        users = [("Mallory", "Bad\x1b]0;x\x07Alias\x7f")]
        door = self.start_at_prompt(self.board_with(
            nodes, ["Chat%Chat\x1b[5m\x0cing"], users, 3))
        self.assertFrame(door.screen, 3, SYSTEM)
        self.assertRows(door, [name_field("Evil?[2J?[31mGuy"),
                               name_field("Bad?]0;x?Alias?") + "Chat?[5m?ing",
                               name_field("Tab?Bell?Back?")])
        for raw in (b"\x1b[31mGuy", b"\x1b]0;x", b"\x1b[5m\x0c", b"\x07", b"\x08 "):
            self.assertNotIn(raw, bytes(door.transcript))


def fnv1a(data):
    h = 0xcbf29ce484222325
    for b in data:
        h = ((h ^ b) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return h


class RememberedScans(DoorTestCase):
    """The door remembers each log's findings in a directory of its own beside
    its configuration and scans only what was appended since: the rows are
    those of a scan from the start (LKP_NO_STATE=1) whatever became of the
    logs or the records."""

    ACTIONS = ["File Area%Browsing files", "Download%Downloading", "Chat%In chat"]
    board_with = NodeRows.board_with

    def lkpcheck(self, board):
        p = subprocess.run(lkpcheck_argv([str(board.config_path)]), cwd=board.door_dir,
                           env=board.environment(), stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=30)
        return p.stdout.decode("latin-1")

    def rows(self, board, env=None):
        door = self.start_at_prompt(board, env=env)
        # Trailing spaces do not show on the screen.
        return [door.screen.display[8 + k - 1][ROW_COL - 1:].rstrip() for k in (1, 2)]

    def assertRowsOfFullScan(self, board, expected):
        expected = [row.rstrip() for row in expected]
        self.assertEqual(self.rows(board, {"LKP_NO_STATE": "1"}), expected)
        self.assertEqual(self.rows(board), expected)

    def state_dir(self, board):
        return board.door_dir / ".lkpstate"

    def test_append_truncation_and_forged_records(self):
        board = self.board_with([["Jane logged on", "File Area"], ["Bob logged on", "Chat"]],
                                self.ACTIONS, None, 2)
        log1 = board.node_dir(1) / "NWORK" / "CALLERS.LOG"
        self.assertRowsOfFullScan(board, [name_field("Jane") + "Browsing files",
                                          name_field("Bob") + "In chat"])
        state = self.state_dir(board)
        self.assertEqual(stat.S_IMODE(os.stat(state).st_mode), 0o700)
        records = sorted(os.listdir(state))
        self.assertEqual(len(records), 2, records)
        # The board's own directories get nothing.
        self.assertEqual(sorted(os.listdir(log1.parent)), ["CALLERS.LOG"])

        # Appended: a log-on with an empty name, a half-written CR LF.
        with open(log1, "ab") as f:
            f.write(b"Download now\r\n logged on\r")
        self.assertRowsOfFullScan(board, [name_field("") + "Downloading",
                                          name_field("Bob") + "In chat"])
        with open(log1, "ab") as f:
            f.write(b"\nAnn logged on\r\n")
        self.assertRowsOfFullScan(board, [name_field("Ann") + "Downloading",
                                          name_field("Bob") + "In chat"])

        # Cut short and written again: the record no longer fits.
        log1.write_bytes(b"Zed logged on\r\n")
        self.assertRowsOfFullScan(board, [name_field("Zed"), name_field("Bob") + "In chat"])

        # Another log's record in this one's place, and a torn one.
        name1 = next(r for r in os.listdir(state)
                     if (state / r).read_bytes().find(b"Zed") >= 0)
        name2 = next(r for r in os.listdir(state) if r != name1)
        real = (state / name1).read_bytes()
        (state / name1).write_bytes((state / name2).read_bytes())
        self.assertRowsOfFullScan(board, [name_field("Zed"), name_field("Bob") + "In chat"])
        (state / name1).write_bytes(real[:-3])
        self.assertRowsOfFullScan(board, [name_field("Zed"), name_field("Bob") + "In chat"])

        # A whole record with a forged name that others could have written:
        # not believed, though its key fits the log.
        real = (state / name1).read_bytes()
        body = real[:-8].replace(b"Zed", b"Eve")
        forged = state / name1
        forged.write_bytes(body + struct.pack("<Q", fnv1a(body)))
        os.chmod(forged, 0o666)
        self.assertRowsOfFullScan(board, [name_field("Zed"), name_field("Bob") + "In chat"])

    def test_lkpcheck_says_where_the_state_is_and_whether_records_fit(self):
        board = self.board_with([["Jane logged on", "File Area"], None], self.ACTIONS, None, 2)
        self.rows(board)
        text = self.lkpcheck(board)
        # A record that fits is the usual case: said once for every node.
        self.assertIn("remembered scans: kept in .lkpstate beside LKP.CFG; every record fits its "
                      "log", text)
        self.assertNotIn("node 1: record ", text)
        with open(board.node_dir(1) / "NWORK" / "CALLERS.LOG", "r+b") as f:
            f.write(b"X")
        self.assertIn("does not match (the log's first bytes differ)", self.lkpcheck(board))


if __name__ == "__main__":
    unittest.main()
