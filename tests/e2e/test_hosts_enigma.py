"""The door on an ENiGMA½ board (LKHOST.CFG) through the Lookabout module:
rows read from the module's nodes.txt with ENiGMA½'s privacy, a file the
module no longer refreshes showing nobody, pages left whole for the module,
refusals as ENiGMA½'s own node messages choose their targets; and the real
module, on stand-ins for ENiGMA½'s core, writing the file the door reads and
delivering the page the door leaves."""

import json
import os
import shutil
import subprocess
import unittest

import lkp_harness

from hosts_trees import EnigmaBoard, snapshot
from lkp_harness import DoorTestCase, MESSAGE_PROMPT, PROMPT, WAITING_FOR_CALL

SYSTEM = "Test ENiGMA BBS"
REFUSAL_ROW = 23

LINES = [
    (1, True, True, True, 12, "Sam Sysop", "Sam", "Here", "Main Menu"),
    (2, True, True, True, 1, "Alice", "Alice Caller", "There", "Lookabout"),
    (3, False, True, True, 0, "", "", "", "Login"),
    (4, True, True, False, 5, "Hidden Hank", "", "", "Chat"),      # invisible
    (5, True, False, True, 3, "Busy Bea", "", "", "Doors Menu"),   # not available
]


def row(name, activity):
    return name.ljust(22) + activity


EXPECTED_ROWS = [
    row("Sam Sysop", "Main Menu"),
    row("Alice", "Lookabout"),
    row("", "Login"),
    WAITING_FOR_CALL,
    row("Busy Bea", "Doors Menu"),
    WAITING_FOR_CALL,
]


class EnigmaRows(DoorTestCase):

    def test_rows_privacy_and_system_name(self):
        board = EnigmaBoard(os.path.join(self.tmp, "board"), LINES)
        before = snapshot(board.root)
        door = self.start_at_prompt(board)
        self.assertFrame(door.screen, 6, SYSTEM)
        for k, want in enumerate(EXPECTED_ROWS, 1):
            self.assertEqual(door.row(8 + k)[20:].rstrip(), want.rstrip(), door.dump())
        self.assertNotIn("Hidden", door.dump())
        door.send(b"\r")
        self.assertExit(door, 0)
        self.assertEqual(snapshot(board.root), before)

    def test_a_file_the_module_no_longer_refreshes_shows_nobody(self):
        board = EnigmaBoard(os.path.join(self.tmp, "board"), LINES)
        board.status_age(600)
        door = self.start_at_prompt(board)
        for k in range(1, 7):
            self.assertEqual(door.row(8 + k)[20:].rstrip(), WAITING_FOR_CALL, door.dump())
        door.send(b"1\r")
        door.wait_for_text("The board's Lookabout module is not running.", row=REFUSAL_ROW, col=15)
        door.send(b" ")
        self.assertExit(door, 0)
        self.assertEqual(os.listdir(board.pages), [])


class EnigmaPages(DoorTestCase):

    def test_page_is_left_whole_for_the_module(self):
        board = EnigmaBoard(os.path.join(self.tmp, "board"), LINES)
        before = snapshot(board.root)
        door = self.start_at_prompt(board)
        door.send(b"1\r")
        door.wait_for_text(MESSAGE_PROMPT, row=22, col=15)
        door.send(b"Lunch at |04noon?\r")
        self.assertExit(door, 0)
        names = os.listdir(board.pages)
        self.assertEqual(len(names), 1, names)
        self.assertRegex(names[0], r"^[0-9]{10}-2-0\.page$")
        self.assertEqual((board.pages / names[0]).read_bytes(),
                         b"LOOKABOUT-PAGE 1\nto\t1\nfrom\t2\nsender\tAlice\n"
                         b"message\tLunch at |04noon?\nend\n")
        after = snapshot(board.root)
        after.pop("enigma/pages/" + names[0])
        self.assertEqual(after, before)  # nothing else, no file left behind

    def test_refusals(self):
        cases = [
            ("2", "You cannot page your own node."),
            ("3", "Nobody is logged on at node 3."),
            ("4", "Nobody is logged on at node 4."),   # invisible: as a free node
            ("5", "The caller on node 5 is not available."),
            ("6", "Nobody is logged on at node 6."),
        ]
        for digit, line in cases:
            with self.subTest(node=digit):
                board = EnigmaBoard(os.path.join(self.tmp, "n" + digit), LINES)
                before = snapshot(board.root)
                door = self.start_at_prompt(board)
                door.send(digit.encode() + b"\r")
                door.wait_for_text(line, row=REFUSAL_ROW, col=15)
                door.send(b" ")
                self.assertExit(door, 0)
                self.assertEqual(snapshot(board.root), before)

    def test_bad_lkhost_cfg(self):
        board = EnigmaBoard(os.path.join(self.tmp, "board"), LINES)
        cases = [
            ("ENiGMA\n%s\n" % self.tmp,
             "There is no nodes.txt of ENiGMA's Lookabout module in %s (line 2 of your "
             "LKHOST.CFG)!" % self.tmp),
            ("ENiGMA\n\n", "Line 2 of your LKHOST.CFG must name the Lookabout module's "
                           "directory!"),
            ("Enigma 1/2\n%s\n" % board.shared,
             "Line 1 of your LKHOST.CFG must name the host: Synchronet, WWIV, Mystic or ENiGMA!"),
        ]
        for text, message in cases:
            with self.subTest(text=text):
                board.put(board.door_dir / "LKHOST.CFG", text)
                status, out = board.run_plain()
                self.assertEqual(status, 1)
                self.assertEqual(out.decode().split("\n")[:2], ["Error!", message])
        board.put(board.door_dir / "LKHOST.CFG", "ENiGMA\n%s\n" % board.shared)
        board.put(board.shared / "nodes.txt", b"LOOKABOUT-ENIGMA 2\nboard\tB\nnodes\t4\nend\n")
        status, out = board.run_plain()
        self.assertEqual(status, 1)
        self.assertIn("is not one this door reads", out.decode())


class EnigmaLkpcheck(DoorTestCase):

    def lkpcheck(self, board):
        p = subprocess.run([os.environ.get("LKPCHECK") or str(lkp_harness.REPO / "build/lkpcheck"),
                            str(board.config_path)], cwd=board.door_dir,
                           env=board.environment(), capture_output=True, timeout=10)
        return p.returncode, p.stdout.decode("cp437")

    def test_reports_the_modules_file(self):
        board = EnigmaBoard(os.path.join(self.tmp, "board"), LINES)
        status, out = self.lkpcheck(board)
        self.assertEqual(status, 0, out)
        self.assertIn("host: ENiGMA, directory %s" % board.shared, out)
        self.assertIn('node 4: logged on, invisible, user "Hidden Hank"', out)
        self.assertIn('  row: "%s"' % WAITING_FOR_CALL, out)
        self.assertIn('  a page is refused: "You cannot page your own node."', out)
        self.assertNotIn("has not refreshed", out)
        board.status_age(600)
        status, out = self.lkpcheck(board)
        self.assertIn("WARNING: the Lookabout module has not refreshed nodes.txt", out)


NODE = shutil.which("node") or shutil.which("nodejs")
MODULE = lkp_harness.REPO / "hosts" / "enigma"


@unittest.skipUnless(NODE, "node is not installed (make test installs nodejs)")
class EnigmaWithTheModule(DoorTestCase):
    """The module itself, loaded from a mods folder on stand-ins for
    ENiGMA½'s core (hosts/enigma/test/standin), on both sides of the door."""

    CLIENTS = [
        {"node": 1, "username": "Sam Sysop", "realName": "Sam", "desc": "|15Main |07Menu"},
        {"node": 2, "username": "Alice", "desc": "Lookabout"},
        {"node": 3, "username": "Hidden Hank", "visible": False, "desc": "Chat"},
    ]

    def run_board(self, board):
        mods = board.root / "mods"
        if not mods.exists():
            shutil.copytree(MODULE / "lookabout", mods / "lookabout")
        p = subprocess.run([NODE, str(MODULE / "test" / "standin" / "run_board.js"), str(mods),
                            str(board.shared), json.dumps(self.CLIENTS)],
                           capture_output=True, timeout=20, check=True)
        return json.loads(p.stdout)

    def test_the_modules_file_read_and_its_page_delivered(self):
        board = EnigmaBoard(os.path.join(self.tmp, "board"), [])
        self.assertEqual(self.run_board(board)["errors"], [])
        door = self.start_at_prompt(board)
        self.assertFrame(door.screen, 4, "Stand-in BBS")
        want = [row("Sam Sysop", "Main Menu"), row("Alice", "Lookabout"), WAITING_FOR_CALL,
                WAITING_FOR_CALL]
        for k, text in enumerate(want, 1):
            self.assertEqual(door.row(8 + k)[20:].rstrip(), text.rstrip(), door.dump())
        door.send(b"1\r")
        door.wait_for_text(MESSAGE_PROMPT, row=22, col=15)
        door.send(b"Cafe at |04noon?\r")
        self.assertExit(door, 0)
        result = self.run_board(board)
        self.assertEqual(result["sent"], {
            "1": [{"text": "Message from Alice on node 2:\r\nCafe at |07||04noon?",
                   "pause": True}],
            "2": [], "3": []})
        self.assertEqual(os.listdir(board.pages), [])


if __name__ == "__main__":
    unittest.main()
