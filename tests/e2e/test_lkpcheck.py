"""lkpcheck, the set-up checker, run as a sysop runs it: in the door's
directory with the door's argument. It must change no file, pass the demo
board, and name each set-up mistake of a broken board."""

import os
import shutil
import subprocess
import unittest
from pathlib import Path

from lkp_harness import REPO, DoorTestCase, lkpcheck_argv


def snapshot(root):
    """Every file below root with its bytes and modification time."""
    files = {}
    for path in sorted(Path(root).rglob("*")):
        if path.is_file():
            files[str(path)] = (path.read_bytes(), path.stat().st_mtime_ns)
    return files


class LkpCheck(DoorTestCase):

    def run_check(self, cwd, args, env):
        p = subprocess.run(lkpcheck_argv(args), cwd=cwd, env=env,
                           stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, timeout=30)
        return p.returncode, p.stdout.decode("latin-1")

    def summary(self, text):
        self.assertIn("\nSummary: ", text)
        return text.split("\nSummary: ", 1)[1]

    def test_demo_board_is_clean(self):
        demo = Path(self.tmp) / "demo"
        shutil.copytree(REPO / "examples" / "demo", demo)
        env = self.board().environment()
        before = snapshot(demo)
        status, text = self.run_check(demo, ["LKP.CFG"], env)
        self.assertEqual(status, 0, text)
        self.assertIn("The door would start.", self.summary(text))
        self.assertNotIn("ERROR:", text)
        self.assertIn("LocalMode", text)
        self.assertIn("NodeCount: 3", text)
        self.assertEqual(snapshot(demo), before, "lkpcheck changed a file")

    def test_three_mistakes_are_named(self):
        board = self.board().standard(node_count=3)
        board.node_dir(2).rmdir()                               # 1: a missing node directory
        board.sysdat(3, main_text=str(board.main_dir))          # 2: no final separator
        board.dorinfo(count=11)                                 # 3: a missing required line
        page = board.page_file(1)
        board.put(page, b"Bob says: hello     \r\n\r")
        board.callers_log(board.node_dir(1), ["JANE DOE logged on"])
        board.users([("JANE DOE", "Jane")])
        before = snapshot(board.root)

        status, text = self.run_check(board.door_dir, [str(board.config_path)],
                                      board.environment())
        self.assertEqual(status, 1, text)
        summary = self.summary(text)
        self.assertIn("The door would not start.", summary)
        problems = [line.strip() for line in summary.splitlines()
                    if line.strip().startswith(("ERROR:", "WARNING:"))]
        # The node count the missing separator loses hides node 2's row: its
        # missing directory is said with the rows, not as a problem of its own.
        self.assertEqual(len(problems), 2, summary)
        self.assertIn("node 2: no row while the node count is 0 (see above); its directory %s "
                      "is not there either" % board.node_dir(2), text)
        expected = [
            ("WARNING:", "without a final separator", str(board.main_dir) + "SYSDAT1.DAT",
             "end the text in SYSDAT2.DAT"),
            ("ERROR:", "DORINFO1.DEF", "has 11 lines", "needs at least 12", "line 12 is missing",
             "Critical Error"),
        ]
        for parts in expected:
            matching = [p for p in problems if p.startswith(parts[0])
                        and all(part in p for part in parts[1:])]
            self.assertEqual(len(matching), 1, "%s\n%s" % (parts, summary))
        self.assertIn("PAGE.001: 1 page for node 1", text)
        self.assertIn(': "Jane', text)
        self.assertIn("256 bytes, 1 record\n", text)
        self.assertEqual(snapshot(board.root), before, "lkpcheck changed a file")

        # The door itself stops where the checker said it would.
        status, out = board.run_plain()
        self.assertEqual(status, 0)
        self.assertIn(b"Critical Error [DoorEnv]: Unable to read door information", out)

    def test_no_arguments_print_the_help(self):
        env = self.board().environment()
        status, text = self.run_check(self.tmp, [], env)
        self.assertEqual(status, 2)
        _, help_text = self.run_check(self.tmp, ["--help"], env)
        self.assertEqual(text, help_text)
        self.assertIn("--init-board MAINDIR NODES", text)

    def test_help_version_and_the_version_heading_the_report(self):
        env = self.board().environment()
        status, text = self.run_check(self.tmp, ["--help"], env)
        self.assertEqual(status, 0)
        self.assertTrue(text.startswith("Usage: lkpcheck [--as USER] [--node N] "), text)
        status, version = self.run_check(self.tmp, ["--version"], env)
        self.assertEqual(status, 0)
        self.assertRegex(version, r"^lkpcheck \(Lookabout\) \d+\.\d+\.\d+\n$")
        board = self.board("reported")
        board.standard()
        _, report = self.run_check(board.door_dir, [str(board.config_path)],
                                   board.environment())
        self.assertEqual(report.splitlines()[0], version.strip())


if __name__ == "__main__":
    unittest.main()
