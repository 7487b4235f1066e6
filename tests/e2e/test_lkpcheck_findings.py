"""lkpcheck on boards with one set-up mistake each: the mistake is the first
problem named, with its fix; its consequences come after it, not as
problems of their own."""

import os
import subprocess
import unittest

import lkp_harness
from lkp_harness import REPO, DoorTestCase, lkpcheck_argv, dos_lines


def door32(name="Jane Sysop", alias="jane", node=1, comm_type=0, handle=0):
    return dos_lines([str(comm_type), str(handle), "38400", "Some BBS 1.0", "17", name, alias,
                      "50", "45", "1", str(node)])


class Findings(DoorTestCase):

    def check(self, board, args=None, env=None, cwd=None):
        """(status, report, problems in the order the report names them)."""
        argv = lkpcheck_argv([str(board.config_path)] if args is None else args)
        p = subprocess.run(argv, cwd=cwd or board.door_dir, env=board.environment(env),
                           stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, timeout=30)
        text = p.stdout.decode("latin-1")
        self.assertIn("\nSummary\n", text)
        summary = text.split("\nSummary\n", 1)[1]
        problems = [line.strip() for line in summary.splitlines()
                    if line.strip().startswith(("ERROR:", "WARNING:"))]
        return p.returncode, text, problems

    def assertFirstProblem(self, problems, report, *parts):
        self.assertTrue(problems, report)
        for part in parts:
            self.assertIn(part, problems[0], report)

    def clean_board(self, name="board", **kwargs):
        """A board lkpcheck finds nothing wrong with."""
        board = self.board(name, **kwargs).standard()
        board.page_file(1).parent.mkdir()
        return board

    def test_a_clean_board_has_no_problems(self):
        board = self.clean_board()
        status, report, problems = self.check(board)
        self.assertEqual((status, problems), (0, []), report)

    def test_no_system_name_from_configuration_or_drop_file(self):
        board = self.clean_board()
        (board.bbs_dir / "DORINFO1.DEF").unlink()
        board.put(board.bbs_dir / "DOOR32.SYS", door32())
        status, report, problems = self.check(board)
        self.assertEqual(status, 0, report)
        self.assertEqual(len(problems), 1, report)
        self.assertFirstProblem(problems, report, "WARNING:", "board's name",
                                "add a SystemName line to the configuration file")
        # With the name in the configuration the warning goes.
        board.config(system_name="Night Owl BBS")
        status, report, problems = self.check(board)
        self.assertEqual(problems, [], report)


if __name__ == "__main__":
    unittest.main()
