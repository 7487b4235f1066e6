"""The who-is-online frame as the caller's terminal shows it: texts, positions
and colours, shaped by the node count and the system name."""

import unittest

from lkp_harness import (DoorTestCase, WAIT_TEXT, HEADING, replay_until,
                         text_at, dos_lines)


class Frame(DoorTestCase):

    def test_frame_follows_node_count(self):
        # Node count 0 and below: node 1 only; above 8: eight rows, and the
        # second hyphen line always at row count + 10.
        for count in (0, 3, 8, 10, -1):
            with self.subTest(node_count=count):
                board = self.board("count%d" % count).standard(node_count=count)
                door = self.start_at_prompt(board)
                self.assertFrame(door.screen, count, "Lookabout Test BBS")

    def test_system_name_centred(self):
        cases = [
            # DORINFO line 1, config lines after BBSDir/Node, name shown, column
            ("Northern Lights Data Exchange!", [], "Northern Lights Data Exchange!", 25),
            ("Tiny BB", [], "Tiny BB", 37),
            ("Tiny B", [], "Tiny B", 37),
            ("Midnight Express Telecommunications Network Ltd", [],
             "Midnight Express Telecommunications Net", 21),
            ("Dorinfo Board", ["SystemName   The Configured Board   ; ours"],
             "The Configured Board", 30),
            ("Dorinfo Board", ["systemname Tiny BB"], "Tiny BB", 37),
        ]
        for i, (dorinfo_name, extra, shown, col) in enumerate(cases):
            with self.subTest(dorinfo=dorinfo_name, config=extra):
                board = self.board("name%d" % i).standard(system=dorinfo_name)
                board.config(["BBSDir %s" % board.bbs_dir, "Node 1"] + extra)
                door = self.start_at_prompt(board)
                self.assertFrame(door.screen, 3, shown, name_col=col)

    def test_wait_message_blinks_until_prompt_covers_it(self):
        board = self.board().standard()
        door = self.start_at_prompt(board)
        screen = replay_until(door.transcript,
                              lambda s: text_at(s, 21, 25, len(WAIT_TEXT)) == WAIT_TEXT)
        self.assertIsNotNone(screen, "wait message never shown at row 21 col 25\n"
                             + door.dump())
        self.assertText(screen, 21, 25, WAIT_TEXT, 143, title="when the wait message showed")
        self.assertText(screen, 3, 25, HEADING, 10, title="when the wait message showed")
        self.assertFrame(door.screen, 3, "Lookabout Test BBS")

    def test_pending_page_shown_centred_on_row_20(self):
        board = self.board().standard()
        page = "Bob Smith says: Are you there?     "
        board.put(board.node_dir(1) / "MWORK" / "PAGE.001",
                  dos_lines([page]) + b"\r")
        door = self.start_at_prompt(board)
        self.assertText(door.screen, 20, 1, " " * 22 + page, None)
        self.assertText(door.screen, 20, 23, page, 12)
        self.assertBlank(door.screen, 20, 23 + len(page))


if __name__ == "__main__":
    unittest.main()
