"""The screen stays live while the caller is at the node prompt or types a
message: rows whose node changed are drawn again in place, a page that
arrives for the caller's node is shown on the page row, and the caller's
prompt, digit and typing are left as they were. The door's clocks run
faster than the test's (libfaketime), so its two seconds pass quickly."""

import os
import re
import struct
import time
import unittest

from hosts_trees import (ACT_MAIN, INUSE, LOC_MAIN, ONLINE, SBBS_NODE, WFC, WWIV_INSTANCE,
                         EnigmaBoard, SynchronetBoard, WwivBoard, enigma_status, sbbs_node)
from lkp_harness import (DoorTestCase, MESSAGE_PROMPT, PROMPT, WAITING_FOR_CALL, dos_lines,
                         pc_colour)

SPEED = 10          # the door's 2 s refresh is a fifth of a second of the test's
PROMPT_END = 15 + len(PROMPT)   # the column the node digit is echoed at
MESSAGE_COL = 15 + len(MESSAGE_PROMPT)
ROW_COL = 21


def name_field(name):
    return name[:22].ljust(22)


def row_draws(data, node):
    """How often node's row was drawn: the cursor put on it at column 21."""
    return data.count(b"\x1b[%d;21H" % (8 + node))


def put_whole(path, data):
    """A file that appears all at once, as a board's own write would."""
    path.parent.mkdir(parents=True, exist_ok=True)
    temp = path.with_name(path.name + ".tmp")
    temp.write_bytes(data)
    os.rename(temp, path)


def append(path, lines):
    with open(path, "ab") as log:
        log.write(dos_lines(lines))


def cursor_at(door):
    return (door.screen.cursor.y + 1, door.screen.cursor.x + 1)


class LiveTestCase(DoorTestCase):

    def assertCursorAt(self, door, row, col):
        """The cursor back at (row, col) once the redraw's last bytes are in."""
        door.wait_for(lambda: cursor_at(door) == (row, col), "the cursor at %d,%d" % (row, col),
                      timeout=1.0)


class LiveRows(LiveTestCase):

    def dos_board(self, config_extra=()):
        board = self.board().standard(node_count=3)
        board.users([("Jane Caller", "Janie")])
        board.callers_log(board.node_dir(1), ["Sam logged on"])
        board.callers_log(board.node_dir(2), ["Jane Caller logged on at 10:02"])
        board.callers_log(board.node_dir(3), ["Bob logged on", "Entered File Area"])
        board.config(lines=["BBSDir %s" % board.bbs_dir, "Node 1"] + list(config_extra))
        (board.node_dir(1) / "MWORK").mkdir()  # where the pages go
        return board


    def test_a_log_line_changes_only_its_row_and_the_cursor_stays(self):
        board = self.dos_board()
        door = self.start_at_prompt(board, speed=SPEED)
        door.wait_for_text(name_field("Bob") + "Browsing files", row=11, col=ROW_COL)
        drawn = bytes(door.transcript)
        start = time.monotonic()
        append(board.node_dir(2) / "NWORK" / "CALLERS.LOG", ["File Area: listing"])
        door.wait_for_text(name_field("Janie") + "Browsing files", row=10, col=ROW_COL,
                           timeout=2.0)
        self.assertLess(time.monotonic() - start, 2.0)
        self.assertText(door.screen, 10, ROW_COL, name_field("Janie") + "Browsing files", 10)
        self.assertText(door.screen, 21, 15, PROMPT, 15)
        self.assertCursorAt(door, 21, PROMPT_END)
        # Only node 2's row was drawn again.
        later = bytes(door.transcript[len(drawn):])
        self.assertEqual([row_draws(later, k) for k in (1, 2, 3)], [0, 1, 0])

        # A shorter row leaves nothing of the longer one behind.
        os.remove(board.node_dir(3) / "NWORK" / "CALLERS.LOG")
        door.wait_for_text(WAITING_FOR_CALL.ljust(80 - ROW_COL + 1), row=11, col=ROW_COL,
                           timeout=2.0)
        self.assertCursorAt(door, 21, PROMPT_END)

        # The digit typed stays, and the cursor after it.
        door.send(b"3")
        door.wait_for_text(PROMPT + "3", row=21, col=15)
        append(board.node_dir(1) / "NWORK" / "CALLERS.LOG", ["Entered File Area"])
        door.wait_for_text(name_field("Sam") + "Browsing files", row=9, col=ROW_COL,
                           timeout=2.0)
        self.assertText(door.screen, 21, 15, PROMPT + "3", 15)
        self.assertCursorAt(door, 21, PROMPT_END + 1)
        door.send(b"\r")
        door.wait_for_text(MESSAGE_PROMPT, row=22, col=15)
        door.send(b"\r")
        self.assertExit(door, 0)

    def test_nothing_changes_nothing_is_sent(self):
        door = self.start_at_prompt(self.dos_board(), speed=SPEED)
        drawn = len(door.transcript)
        door.pump(0.6)  # six of the door's seconds
        self.assertEqual(bytes(door.transcript[drawn:]), b"", door.dump())
        door.send(b"\r")
        self.assertExit(door, 0)

    def test_typing_during_redraws_loses_no_key(self):
        board = self.dos_board()
        door = self.start_at_prompt(board, speed=SPEED)
        door.send(b"3\r")
        door.wait_for_text(MESSAGE_PROMPT, row=22, col=15)
        log = board.node_dir(3) / "NWORK" / "CALLERS.LOG"
        typed = b"Hello there, redraw\b\b\b\b\b\ball of you"
        want = "Hello there, all of you"
        for i, key in enumerate(typed):
            door.send(bytes([key]))
            append(log, ["Person%d logged on" % i])
            time.sleep(0.02)
            door.pump(0)
        # The last name on node 3 shows, the typing is whole and in its colour.
        door.wait_for_text(name_field("Person%d" % (len(typed) - 1)), row=11, col=ROW_COL,
                           timeout=2.0)
        door.wait_for_text(want + " ", row=22, col=MESSAGE_COL, timeout=1.0)
        self.assertGreater(row_draws(bytes(door.transcript), 3), 2, "redraws while typing")
        self.assertText(door.screen, 22, 15, MESSAGE_PROMPT, 9)
        self.assertText(door.screen, 22, MESSAGE_COL, want.ljust(80 - MESSAGE_COL + 1))
        self.assertText(door.screen, 22, MESSAGE_COL, want, 10)
        self.assertCursorAt(door, 22, MESSAGE_COL + len(want))
        self.assertText(door.screen, 21, 15, PROMPT + "3", 15)

        # After Enter nothing is drawn again, however the logs change.
        door.send(b"\r")
        entered = len(door.transcript)
        append(log, ["Late Caller logged on"])
        self.assertExit(door, 0)
        after = bytes(door.transcript[entered:])
        self.assertFalse(re.search(rb"\x1b\[\d+;21H", after), after)
        page = (board.page_file(3)).read_bytes()
        self.assertIn((" says: " + want + "     \r\n\r").encode(), page)

    def test_no_live_screen_draws_the_rows_once(self):
        board = self.dos_board(["NoLiveScreen"])
        door = self.start_at_prompt(board, speed=SPEED)
        drawn = len(door.transcript)
        append(board.node_dir(2) / "NWORK" / "CALLERS.LOG", ["File Area: listing"])
        put_whole(board.page_file(1), b"Bob says: Hi     \r\n\r")
        door.pump(0.6)
        self.assertEqual(bytes(door.transcript[drawn:]), b"", door.dump())
        self.assertText(door.screen, 10, ROW_COL, name_field("Janie").ljust(60))
        door.send(b"\r")
        self.assertExit(door, 0)
        self.assertTrue(board.page_file(1).exists())


class LivePages(LiveTestCase):

    def assertLaterPageLeft(self, door, board, first):
        """A page that arrives after one was shown waits for the next run."""
        later = b"Alice says: Lunch?     \r\n\r"
        put_whole(board.page_file(1), later)
        door.pump(0.6)
        self.assertPage(door, first)
        door.send(b"\r")
        self.assertExit(door, 0)
        self.assertEqual(board.page_file(1).read_bytes(), later)

    def assertPage(self, door, text):
        col = 40 - len(text) // 2
        self.assertText(door.screen, 20, 1, " " * (col - 1) + text.ljust(81 - col))
        self.assertText(door.screen, 20, col, text, 12)

    def test_a_page_that_arrives_is_shown_and_taken_later_ones_stay(self):
        board = self.board().standard(node_count=3)
        door = self.start_at_prompt(board, speed=SPEED)
        self.assertEqual(door.row(20).strip(), "")
        first = "Bob says: Are you there?     "
        start = time.monotonic()
        put_whole(board.page_file(1), (first + "\r\n\r").encode())
        door.wait_for_text(first, row=20, timeout=1.0)
        self.assertLess(time.monotonic() - start, 1.0)
        self.assertPage(door, first)
        self.assertCursorAt(door, 21, PROMPT_END)
        self.assertFalse(board.page_file(1).exists())
        self.assertLaterPageLeft(door, board, first)

    def test_a_page_shown_at_start_leaves_later_ones(self):
        board = self.board().standard(node_count=3)
        first = "Bob says: First     "
        board.put(board.page_file(1), (first + "\r\n\r").encode())
        door = self.start_at_prompt(board, speed=SPEED)
        self.assertPage(door, first)
        self.assertLaterPageLeft(door, board, first)


class LiveHostRows(LiveTestCase):

    def test_synchronet_node_record_changes(self):
        nodes = [sbbs_node(INUSE, ACT_MAIN, user=1), sbbs_node(INUSE, ACT_MAIN, user=2),
                 sbbs_node(WFC)]
        board = SynchronetBoard(os.path.join(self.tmp, "sbbs"), nodes,
                                ["Sam Sysop", "Alice Caller", "Bob"])
        door = self.start_at_prompt(board, speed=SPEED)
        self.assertText(door.screen, 11, ROW_COL, WAITING_FOR_CALL)
        drawn = bytes(door.transcript)
        with open(board.ctrl / "node.dab", "r+b") as dab:
            dab.seek(2 * SBBS_NODE.size)
            dab.write(sbbs_node(INUSE, ACT_MAIN, user=3))
        door.wait_for_text(name_field("Bob") + "at main menu", row=11, col=ROW_COL, timeout=2.0)
        self.assertText(door.screen, 11, ROW_COL, name_field("Bob") + "at main menu", 10)
        later = bytes(door.transcript[len(drawn):])
        self.assertEqual([row_draws(later, k) for k in (1, 2, 3)], [0, 0, 1])
        self.assertText(door.screen, 21, 15, PROMPT, 15)
        self.assertCursorAt(door, 21, PROMPT_END)
        door.send(b"\r")
        self.assertExit(door, 0)

    def test_wwiv_instance_record_changes(self):
        instances = [(1, ONLINE, LOC_MAIN, 0), (2, ONLINE, LOC_MAIN, 0), (0, 0, 0, 0)]
        board = WwivBoard(os.path.join(self.tmp, "wwiv"), instances,
                          ["SAM SYSOP", "ALICE CALLER", "BOB"])
        door = self.start_at_prompt(board, speed=SPEED)
        self.assertText(door.screen, 11, ROW_COL, WAITING_FOR_CALL)
        with open(board.data / "instance.dat", "r+b") as dat:
            dat.seek(3 * WWIV_INSTANCE.size)
            dat.write(WWIV_INSTANCE.pack(3, 3, ONLINE, LOC_MAIN, 0, 1700000000, 0,
                                         1700000000, b""))
        door.wait_for_text(name_field("Bob") + "Main Menu", row=11, col=ROW_COL, timeout=2.0)
        self.assertText(door.screen, 11, ROW_COL, name_field("Bob") + "Main Menu", 10)
        self.assertCursorAt(door, 21, PROMPT_END)
        door.send(b"\r")
        self.assertExit(door, 0)

    def test_enigma_status_file_changes_and_a_damaged_one_keeps_the_rows(self):
        sam = (1, True, True, True, 12, "Sam Sysop", "Sam", "Here", "Main Menu")
        alice = (2, True, True, True, 1, "Alice", "Alice Caller", "There", "Lookabout")
        board = EnigmaBoard(os.path.join(self.tmp, "enigma"), [sam, alice], nodes=3)
        door = self.start_at_prompt(board, speed=SPEED)
        self.assertText(door.screen, 11, ROW_COL, WAITING_FOR_CALL)
        bob = (3, True, True, True, 2, "Bob", "", "", "Doors Menu")
        put_whole(board.shared / "nodes.txt", enigma_status([sam, alice, bob], 3))
        door.wait_for_text(name_field("Bob") + "Doors Menu", row=11, col=ROW_COL, timeout=2.0)
        self.assertCursorAt(door, 21, PROMPT_END)
        drawn = len(door.transcript)
        put_whole(board.shared / "nodes.txt", b"LOOKABOUT-ENIGMA 1\nboard\tTest\nno")
        door.pump(0.6)
        self.assertEqual(bytes(door.transcript[drawn:]), b"", door.dump())
        door.send(b"\r")
        self.assertExit(door, 0)


if __name__ == "__main__":
    unittest.main()
