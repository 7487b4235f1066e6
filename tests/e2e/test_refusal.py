"""A caller whose terminal is not in ANSI mode is refused: one screen of text,
one key, then back to the BBS with errorlevel 1."""

import unittest

from lkp_harness import DoorTestCase, HEADING

# (row, column, text): each text starts a new line, "\n" reaching the caller as CR LF.
REFUSAL = [
    (4, 35, "Sorry!"),
    (6, 21, "This program can is currently only"),
    (7, 21, "usable if ANSI is ON! Please select"),
    (8, 20, "'A'NSI toggle from the MAIN menu and"),
    (9, 27, "try again.....  Thanks!!!"),
    (11, 26, "(Press any key to continue)"),
]


class Refusal(DoorTestCase):

    def test_caller_without_ansi_is_refused(self):
        for key in (b"x", b"\r", b" "):
            with self.subTest(key=key):
                board = self.board("key%d" % key[0]).standard(ansi="0")
                door = self.start(board)
                door.wait_for_text(REFUSAL[-1][2], row=11, col=26)
                shown = {row for row, _, _ in REFUSAL}
                for row, col, text in REFUSAL:
                    self.assertText(door.screen, row, 1, " " * (col - 1) + text)
                    self.assertBlank(door.screen, row, col + len(text))
                for row in set(range(1, 26)) - shown:
                    self.assertBlank(door.screen, row)
                # It waits for the key.
                door.pump(0.3)
                self.assertIsNone(door.proc.poll(), "ended before a key\n" + door.dump())
                door.send(key)
                self.assertExit(door, 1)
                self.assertScreenBlank(door.screen)
                self.assertNotIn(HEADING.encode(), bytes(door.transcript))


if __name__ == "__main__":
    unittest.main()
