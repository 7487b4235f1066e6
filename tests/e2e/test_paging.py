"""Pages between nodes: the page waiting for the caller's node shown on row
20 and taken from its file, and a page typed at the prompt appended to the
target node's file."""

import fcntl
import os
import struct
import time
import unittest

from lkp_harness import DoorTestCase, MESSAGE_PROMPT, dos_lines

SYSTEM = "Lookabout Test BBS"
F_OFD_SETLK = 37
F_WRLCK = 1

P1 = "Bob Smith says: Are you there?     "
P2 = "Alice says: Lunch at noon?     "


def page_bytes(*texts):
    return b"".join(t.encode("latin-1") + b"\r\n\r" for t in texts)


def pages_in(path):
    """The page lines a file holds, as a reader sees them (carriage returns dropped)."""
    if not path.exists():
        return []
    data = path.read_bytes().replace(b"\r", b"")
    return [line.decode("latin-1") for line in data.split(b"\n") if line]


class PendingPage(DoorTestCase):

    def assertPageShown(self, door, text):
        screen = door.screen
        if text is None:
            self.assertBlank(screen, 20, title="no page expected")
        else:
            col = 40 - len(text) // 2
            self.assertText(screen, 20, 1, " " * (col - 1) + text.ljust(81 - col))
            self.assertText(screen, 20, col, text, 12)
        # Everything else is the plain frame.
        screen.buffer[19].clear()
        self.assertFrame(screen, 3, SYSTEM)

    def test_page_for_own_node(self):
        cases = [
            # name, config node, environment, pages by file node,
            # then per run: text shown, pages left in the own node's file
            ("one page", 1, {}, {1: [P1]}, [(P1, [])]),
            ("two pages", 2, {}, {2: [P1, P2]}, [(P1, [P2]), (P2, []), (None, [])]),
            ("TASK gives the node", 1, {"TASK": "3"}, {3: [P1], 1: [P2]}, [(P1, [])]),
            ("another node's page", 1, {}, {2: [P1]}, [(None, [])]),
        ]
        for name, node, env, files, runs in cases:
            with self.subTest(name):
                board = self.board(name.replace(" ", "_").replace("'", "")).standard()
                board.config(node=node)
                for target, texts in files.items():
                    board.put(board.page_file(target), page_bytes(*texts))
                own = int(env.get("TASK", node))
                for i, (shown, left) in enumerate(runs, 1):
                    door = self.start_at_prompt(board, env=env)
                    self.assertPageShown(door, shown)
                    door.send(b"\r")
                    self.assertExit(door, 0)
                    self.assertEqual(pages_in(board.page_file(own)), left, "after run %d" % i)
                for target, texts in files.items():
                    if target != own:
                        self.assertEqual(pages_in(board.page_file(target)), texts)

    def test_control_bytes_in_page_shown_as_plain_text(self):
        board = self.board().standard()
        board.put(board.page_file(1),
                  page_bytes("Eve says: \x1b[2J\x1b[5mBoo\x07\x7f\tgotcha     "))
        door = self.start_at_prompt(board)
        self.assertNotIn(b"\x1b[5mBoo", bytes(door.transcript))
        self.assertPageShown(door, "Eve says: ?[2J?[5mBoo???gotcha     ")


class WritePage(DoorTestCase):

    def page(self, board, target, message):
        door = self.start_at_prompt(board)
        door.send(b"%d\r" % target)
        door.wait_for_text(MESSAGE_PROMPT, row=22, col=15)
        door.send(message + b"\r")
        return door

    def test_page_bytes(self):
        earlier = page_bytes(P1)
        cases = [
            # name, user records, node count, target, message, file before, file after
            ("user name", [("Janet", "Jan")], 3, 3, b"Hi", None,
             b"Jane Caller says: Hi     \r\n\r"),
            ("alias", [("Jane Caller", "JJ")], 3, 3, b"Hi", None,
             b"JJ says: Hi     \r\n\r"),
            ("empty alias", [("Jane Caller", "")], 3, 1, b"Yo", None,
             b" says: Yo     \r\n\r"),
            ("empty message", [], 3, 3, b"", None,
             b"Jane Caller says:      \r\n\r"),
            ("appended", [], 3, 2, b"Again ~!", earlier,
             earlier + b"Jane Caller says: Again ~!     \r\n\r"),
            ("node without a row", [], 10, 9, b"Nine", None,
             b"Jane Caller says: Nine     \r\n\r"),
        ]
        for name, users, count, target, message, before, after in cases:
            with self.subTest(name):
                board = self.board(name.replace(" ", "_")).standard(node_count=count)
                board.users(users)
                path = board.page_file(target)
                path.parent.mkdir(parents=True)
                if before is not None:
                    path.write_bytes(before)
                door = self.page(board, target, message)
                self.assertExit(door, 0)
                self.assertEqual(path.read_bytes(), after)
                self.assertEqual(sorted(p.name for p in path.parent.iterdir()), [path.name])

    def test_page_waits_for_a_locked_file(self):
        board = self.board().standard()
        path = board.page_file(3)
        earlier = page_bytes(P1)
        board.put(path, earlier)
        fd = os.open(path, os.O_RDWR)
        try:
            fcntl.fcntl(fd, F_OFD_SETLK, struct.pack("hhqqi4x", F_WRLCK, os.SEEK_SET, 0, 0, 0))
            door = self.page(board, 3, b"Locked out?")
            deadline = time.monotonic() + 0.7
            while time.monotonic() < deadline:
                door.pump(0.05)
            self.assertEqual(path.read_bytes(), earlier, "written while another node held the lock")
        finally:
            os.close(fd)
        self.assertExit(door, 0)
        self.assertEqual(path.read_bytes(), earlier + b"Jane Caller says: Locked out?     \r\n\r")


def door_sys(name, alias):
    """A 52-line DOOR.SYS: the caller's name on line 10, the alias on line 36."""
    lines = ["COM1:", "38400", "8", "2", "38400", "Y", "Y", "Y", "Y", name, "Springfield",
             "555-1234", "555-9876", "SECRET", "100", "42", "03/14/96", "2700", "45", "GR",
             "24", "N", "1,2,3", "2", "12/31/99", "17", "Y", "5", "12", "250", "999999",
             "05/21/70", "/bbs/msgs", "/bbs/files", "Sam Sysop", alias, "02:00", "Y", "Y", "Y",
             "7", "0", "01/01/96", "14:05", "09:12", "32768", "0", "300", "1200", "", "0",
             "15"]
    return dos_lines(lines)


def door32_sys(name, alias):
    """DOOR32.SYS of a caller on standard input and output: line 6 the name,
    line 7 the alias (the handle the board knows the caller by)."""
    return dos_lines(["0", "0", "38400", "Some BBS 1.0", "17", name, alias, "50", "45", "1",
                      "2"])


class PageSignedWithTheAlias(DoorTestCase):
    """On boards without a user file callers know each other by handle: the
    drop file's alias signs a page unless a user record gives one."""

    def test_signature(self):
        cases = [
            # name, drop file name, its bytes, user records, page file bytes
            ("DOOR.SYS line 36, no user file", "DOOR.SYS", door_sys("Jane Sysop", "jane"),
             None, b"Jane says: Hi     \r\n\r"),
            ("DOOR32.SYS line 7, no user file", "DOOR32.SYS", door32_sys("Jane Sysop", "jane"),
             None, b"jane says: Hi     \r\n\r"),
            ("DOOR32.SYS, no record for the caller", "DOOR32.SYS",
             door32_sys("Jane Sysop", "jane"), [("Other Caller", "Oc")],
             b"jane says: Hi     \r\n\r"),
            ("a user record's alias wins", "DOOR32.SYS", door32_sys("Jane Sysop", "jane"),
             [("Jane Sysop", "JS")], b"JS says: Hi     \r\n\r"),
            ("DOOR.SYS without an alias: the name as before", "DOOR.SYS",
             door_sys("Jane Sysop", ""), None, b"Jane Sysop says: Hi     \r\n\r"),
        ]
        for i, (name, drop_name, drop_file, users, expected) in enumerate(cases):
            with self.subTest(name):
                board = self.board("signed%d" % i).standard()
                (board.bbs_dir / "DORINFO1.DEF").unlink()
                board.put(board.bbs_dir / drop_name, drop_file)
                if users is not None:
                    board.users(users)
                board.page_file(3).parent.mkdir(parents=True)
                door = self.start_at_prompt(board)
                door.send(b"3\r")
                door.wait_for_text(MESSAGE_PROMPT, row=22, col=15)
                door.send(b"Hi\r")
                self.assertExit(door, 0)
                self.assertEqual(board.page_file(3).read_bytes(), expected)


if __name__ == "__main__":
    unittest.main()
