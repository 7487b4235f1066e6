"""Control and locator files that are empty, short, overlong or garbage: the
frame is still drawn and the run ends normally."""

import random
import unittest

from lkp_harness import DoorTestCase, HEADING

SYSTEM = "Lookabout Test BBS"


def garbage(seed, size=4096):
    return random.Random(seed).randbytes(size)


class BadControlFiles(DoorTestCase):

    def test_frame_drawn_whatever_the_control_files_hold(self):
        cases = [
            # name, LKNODES.CFG bytes or None to keep, LKACTION.CFG bytes or None
            ("both empty", b"", b""),
            ("garbage LKNODES.CFG", garbage(1), None),
            ("garbage LKACTION.CFG", None, garbage(2)),
            ("garbage in both", garbage(3), garbage(4)),
            ("300-character lines", b"N" * 300 + b"\r\n", b"A" * 150 + b"%" + b"B" * 150 + b"\r\n"),
            ("no line ends, no percent", b"/" * 1000, b"x" * 1000),
        ]
        for i, (name, nodes, actions) in enumerate(cases):
            with self.subTest(name):
                board = self.board("c%d" % i).standard(node_count=8, system=SYSTEM)
                # Node 1 has a log, so the activity table is searched.
                board.callers_log(board.node_dir(1), [
                    "JOE BLOGGS logged on", garbage(5, 200).replace(b"\n", b" "),
                    "Joe entered the File Area"])
                if nodes is not None:
                    board.nodes(nodes)
                if actions is not None:
                    board.actions(actions)
                door = self.start_at_prompt(board)
                self.assertText(door.screen, 3, 25, HEADING, 10)
                self.assertText(door.screen, 4, 31, SYSTEM, 14)
                self.assertText(door.screen, 18, 10, "-" * 59, 11)
                door.send(b"\r")
                self.assertExit(door, 0)


class BadLocatorFiles(DoorTestCase):

    def test_node_count_from_what_the_files_hold(self):
        cases = [
            # name, node count word, SYSDAT1.DAT size, SYSDAT2.DAT change, node count shown
            ("96 bytes: low byte only", 0x0305, 96, None, 5),
            ("97 bytes: the whole word", 0x0002, 97, None, 2),
            ("95 bytes: nothing", 0x0004, 95, None, 0),
            ("256 nodes", 0x0100, 256, None, 256),
            ("SYSDAT2.DAT short", 4, 256, "short", 0),
            ("SYSDAT2.DAT missing", 4, 256, "missing", 0),
            ("main directory without a final slash", 4, 256, "no slash", 0),
        ]
        for i, (name, word, size, sysdat2, shown) in enumerate(cases):
            with self.subTest(name):
                board = self.board("c%d" % i).standard(system=SYSTEM)
                board.sysdat(word, sysdat1_size=size,
                             main_text=str(board.main_dir) if sysdat2 == "no slash" else None)
                path = board.bbs_dir / "SYSDAT2.DAT"
                if sysdat2 == "short":
                    path.write_bytes(path.read_bytes()[:80])
                elif sysdat2 == "missing":
                    path.unlink()
                door = self.start_at_prompt(board)
                self.assertFrame(door.screen, shown, SYSTEM)
                door.send(b"\r")
                self.assertExit(door, 0)


if __name__ == "__main__":
    unittest.main()
