"""What lkp prints on standard output before the door session runs: usage,
missing control files, and the door environment's critical start-up error."""

import unittest

from lkp_harness import DoorTestCase

USAGE = b"Usage: LKP <config.fil>\n   Where <config.fil> is your LKP control file.\n"
NO_NODES = b"Error!\nYou must have a LKNODES.CFG in your current directory!\n"
NO_ACTIONS = b"Error!\nYou must have a LKACTION.CFG in your current directory!\n"
NO_DROP_FILE = b"Critical Error [DoorEnv]: Unable to read door information (drop) file.\n\n"


class ControlFileMessages(DoorTestCase):

    def test_no_argument_prints_usage(self):
        # An empty current directory: the control files are not needed for this.
        board = self.board()
        self.assertEqual(board.run_plain(args=[]), (1, USAGE))

    def test_help_and_version_are_not_configuration_files(self):
        # Answered even where no control file exists, and no file named
        # "--help" is looked for.
        board = self.board()
        status, out = board.run_plain(args=["--help"])
        self.assertEqual(status, 0)
        self.assertTrue(out.startswith(b"Usage: lkp <config.fil>\n"), out)
        status, out = board.run_plain(args=["--version"])
        self.assertEqual(status, 0)
        self.assertRegex(out, rb"^lkp \(Lookabout\) \d+\.\d+\.\d+\n$")

    def test_missing_control_files(self):
        cases = [
            # name, write LKNODES.CFG, write LKACTION.CFG, expected output
            ("no LKNODES.CFG", False, True, NO_NODES),
            ("no LKACTION.CFG", True, False, NO_ACTIONS),
            ("neither", False, False, NO_NODES),
        ]
        for name, with_nodes, with_actions, expected in cases:
            with self.subTest(name):
                board = self.board(name.replace(" ", "_").replace(".", "_"))
                board.standard()
                if not with_nodes:
                    (board.door_dir / "LKNODES.CFG").unlink()
                if not with_actions:
                    (board.door_dir / "LKACTION.CFG").unlink()
                self.assertEqual(board.run_plain(), (1, expected))


class CriticalStartupError(DoorTestCase):

    def test_no_door_information_file(self):
        cases = [
            # name, how the board is spoilt
            ("BBSDir empty, none in the current directory",
             lambda b: [f.unlink() for f in b.bbs_dir.iterdir()]),
            ("DORINFO1.DEF of 11 lines", lambda b: b.dorinfo(count=11)),
            ("empty DORINFO1.DEF", lambda b: b.dorinfo(lines=[])),
        ]
        for i, (name, spoil) in enumerate(cases):
            with self.subTest(name):
                board = self.board("board%d" % i)
                board.standard()
                spoil(board)
                self.assertEqual(board.run_plain(), (0, NO_DROP_FILE))


if __name__ == "__main__":
    unittest.main()
