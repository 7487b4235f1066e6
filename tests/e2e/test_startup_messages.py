"""What lkp prints on standard output before the door session runs: usage,
missing control files, and the door environment's critical start-up error.
Each also goes to standard error, which hosts log, unless that is the same
file as standard output."""

import subprocess
import tempfile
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
        self.assertTrue(out.startswith(b"Usage: lkp [--node N] "), out)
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


class MessagesOnStandardError(DoorTestCase):
    """A host that sends the door's standard output nowhere still logs why
    it did not start; a terminal or a log taking both streams gets it once."""

    def spoilt_boards(self):
        def no_nodes(b):
            (b.door_dir / "LKNODES.CFG").unlink()

        def no_actions(b):
            (b.door_dir / "LKACTION.CFG").unlink()

        def no_drop_file(b):
            (b.bbs_dir / "DORINFO1.DEF").unlink()

        return [
            # name, how the board is spoilt, arguments, status, the message
            ("usage", None, [], 1, USAGE),
            ("no LKNODES.CFG", no_nodes, None, 1, NO_NODES),
            ("no LKACTION.CFG", no_actions, None, 1, NO_ACTIONS),
            ("no drop file", no_drop_file, None, 0, NO_DROP_FILE),
        ]

    def test_each_message_is_copied_to_standard_error(self):
        for i, (name, spoil, args, status, message) in enumerate(self.spoilt_boards()):
            with self.subTest(name):
                board = self.board("copied%d" % i).standard()
                if spoil:
                    spoil(board)
                self.assertEqual(board.run_streams(args=args), (status, message, message))
                # As under a socket door: standard output goes nowhere.
                got, out, err = board.run_streams(args=args, stdout=subprocess.DEVNULL)
                self.assertEqual((got, err), (status, message))

    def test_one_file_for_both_streams_gets_the_message_once(self):
        for i, (name, spoil, args, status, message) in enumerate(self.spoilt_boards()):
            with self.subTest(name):
                board = self.board("once%d" % i).standard()
                if spoil:
                    spoil(board)
                with tempfile.TemporaryFile(dir=self.tmp) as log:
                    got, _, _ = board.run_streams(args=args, stdout=log, stderr=log)
                    log.seek(0)
                    self.assertEqual((got, log.read()), (status, message))

    def test_a_terminal_shows_the_critical_error_once(self):
        board = self.board().standard()
        (board.bbs_dir / "DORINFO1.DEF").unlink()
        door = self.start(board)
        self.assertExit(door, 0)
        self.assertEqual(bytes(door.transcript).count(b"Critical Error [DoorEnv]"), 1,
                         door.transcript)


if __name__ == "__main__":
    unittest.main()
