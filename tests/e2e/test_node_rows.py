"""The node rows: who is on each node, by alias where the user file has one,
and what they are doing, taken from each node's callers log."""

import unittest

from lkp_harness import DoorTestCase, WAITING_FOR_CALL, pc_colour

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


if __name__ == "__main__":
    unittest.main()
