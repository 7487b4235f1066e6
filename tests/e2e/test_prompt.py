"""The two inputs: the node number to page and the page message; and the
caller going away while lkp waits for them."""

import unittest

from lkp_harness import DoorTestCase, MESSAGE_PROMPT, PROMPT

DIGIT_COL = 15 + len(PROMPT)          # where the node digit is echoed
TEXT_COL = 15 + len(MESSAGE_PROMPT)   # where the message is echoed


class NodePrompt(DoorTestCase):

    def test_only_one_digit_is_taken(self):
        board = self.board().standard(node_count=3)
        door = self.start_at_prompt(board)
        door.send(b"a Z!-\x01")          # not digits: ignored
        door.send(b"2")
        door.wait_for_text("2", row=21, col=DIGIT_COL)
        door.send(b"3x")                 # a second digit: ignored
        door.send(b"\r")
        door.wait_for_text(MESSAGE_PROMPT, row=22, col=15)
        self.assertText(door.screen, 21, 15, PROMPT + "2", 15)
        self.assertBlank(door.screen, 21, DIGIT_COL + 1)

    def test_page_targets(self):
        cases = [
            # node count, keys, a message is asked for
            (3, b"\r", False),
            (3, b"0\r", False),
            (3, b"5\r", False),
            (3, b"2\r", True),
            (3, b"3\r", True),
            (0, b"1\r", False),
            (-1, b"1\r", False),
            (8, b"8\r", True),
            (8, b"9\r", False),
            (10, b"9\r", True),
        ]
        for count, keys, asks in cases:
            with self.subTest(node_count=count, keys=keys):
                board = self.board("c%d%s" % (count, keys[:1].hex())).standard(node_count=count)
                board.page_file(1).parent.mkdir()  # where the page goes
                door = self.start_at_prompt(board)
                door.send(keys)
                if asks:
                    door.wait_for_text(MESSAGE_PROMPT, row=22, col=15)
                    self.assertText(door.screen, 22, 15, MESSAGE_PROMPT, 9)
                    door.send(b"\r")
                self.assertExit(door, 0)
                self.assertEqual(MESSAGE_PROMPT.encode() in door.transcript, asks,
                                 door.dump())
                self.assertScreenBlank(door.screen)


class MessageEntry(DoorTestCase):

    def message_prompt(self):
        board = self.board().standard(node_count=3)
        board.page_file(1).parent.mkdir()  # where the page goes
        door = self.start_at_prompt(board)
        door.send(b"2\r")
        door.wait_for_text(MESSAGE_PROMPT, row=22, col=15)
        return door

    def test_message_echoed_in_bright_green(self):
        door = self.message_prompt()
        door.send(b"Hi there, ~{}")
        door.wait_for_text("Hi there, ~{}", row=22, col=TEXT_COL)
        self.assertText(door.screen, 22, 15, MESSAGE_PROMPT, 9)
        self.assertText(door.screen, 22, TEXT_COL, "Hi there, ~{}", 10)
        door.send(b"\r")
        self.assertExit(door, 0)
        self.assertScreenBlank(door.screen)

    def test_backspace_removes_a_character(self):
        door = self.message_prompt()
        door.send(b"abc\x7fd\x08e")
        door.wait_for_text("abe", row=22, col=TEXT_COL)
        self.assertBlank(door.screen, 22, TEXT_COL + 3)
        door.send(b"\x08\x08\x08\x08X")  # one more than there is
        door.wait_for_text("X", row=22, col=TEXT_COL)
        self.assertBlank(door.screen, 22, TEXT_COL + 1)
        self.assertText(door.screen, 22, 1, " " * 14 + MESSAGE_PROMPT)

    def test_message_holds_fifty_characters(self):
        door = self.message_prompt()
        typed = ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")[:60]
        door.send(typed.encode() + b"\x08!")
        # Fifty kept, the backspace takes the fiftieth, "!" takes its place.
        door.wait_for_text(typed[:49] + "!", row=22, col=TEXT_COL)
        self.assertBlank(door.screen, 22, TEXT_COL + 50)
        door.send(b"\r")
        self.assertExit(door, 0)


class LostCarrier(DoorTestCase):

    def test_hang_up_while_waiting(self):
        for where in ("node prompt", "message prompt"):
            with self.subTest(where):
                board = self.board(where.replace(" ", "_")).standard(node_count=3)
                door = self.start_at_prompt(board)
                if where == "message prompt":
                    door.send(b"1\r")
                    door.wait_for_text(MESSAGE_PROMPT, row=22, col=15)
                    door.send(b"half a mess")
                door.close()
                self.assertExit(door, 1)


if __name__ == "__main__":
    unittest.main()
