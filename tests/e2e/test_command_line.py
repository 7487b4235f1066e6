"""The door's options before its one argument: --node and --dropfile (and
the mistakes in them), for lkp and, the same way, for lkpcheck."""

import os
import subprocess
import unittest

from lkp_harness import REPO, DoorTestCase, lkpcheck_argv, HEADING, dos_lines

SEARCHED = "Searched Board"
NAMED = "Named Board"
USAGE_LINE = (b"Usage: lkp [--node N] [--dropfile PATH] [--connect [HOST:]PORT] <config.fil>\n"
              b"       lkp --who [--json] <config.fil>\n")


def dorinfo(system, caller="JANE"):
    return dos_lines([system, "JOHN", "SYSOP", "COM1", "38400", "0", caller, "CALLER",
                      "SPRINGFIELD", "1", "100", "60"])


class Options(DoorTestCase):

    def shown_board_name(self, board, args, env=None):
        door = self.start(board, args=args, env=env)
        door.wait_for_prompt()
        name = door.row(4).strip()
        door.send(b"\r")
        self.assertExit(door, 0)
        return name

    def test_node_wins_over_task_and_the_configuration(self):
        board = self.board().standard()
        board.config(node=1)
        board.put(board.bbs_dir / "DORINFO3.DEF", dorinfo("Node Three Board"))
        cfg = str(board.config_path)
        cases = [
            # name, arguments, environment, board name shown (its DORINFOn.DEF)
            ("no option: the configuration's node", [cfg], {}, "Lookabout Test BBS"),
            ("--node 3", ["--node", "3", cfg], {}, "Node Three Board"),
            ("--node=3", ["--node=3", cfg], {}, "Node Three Board"),
            ("--node over TASK", ["--node", "3", cfg], {"TASK": "1"}, "Node Three Board"),
            ("TASK alone, as before", [cfg], {"TASK": "3"}, "Node Three Board"),
            ("after the argument, not looked at", [cfg, "--node", "3"], {},
             "Lookabout Test BBS"),
            ("-- ends the options", ["--node", "3", "--", cfg], {}, "Node Three Board"),
        ]
        for name, args, env, shown in cases:
            with self.subTest(name):
                self.assertEqual(self.shown_board_name(board, args, env), shown)

    def test_dropfile_is_read_in_place_of_the_search(self):
        board = self.board().standard()
        board.dorinfo(system=SEARCHED)
        elsewhere = board.root / "host" / "temp" / "node1"
        named = board.put(elsewhere / "dorinfo1.def", dorinfo(NAMED))
        self.assertEqual(self.shown_board_name(
            board, ["--dropfile", str(named), str(board.config_path)]), NAMED)

    def test_dropfile_is_the_file_written_back(self):
        board = self.board().standard()
        elsewhere = board.root / "host" / "temp"
        lines = ["COM1:", "38400", "8", "1", "38400", "Y", "Y", "Y", "Y", "JANE CALLER",
                 "Springfield", "555-1234", "555-9876", "SECRET", "100", "42", "03/14/96",
                 "9999", "45", "GR", "24", "N", "1,2,3", "2", "12/31/99", "17", "Y", "5", "12",
                 "250", "999999"]
        named = board.put(elsewhere / "DOOR.SYS", dos_lines(lines))
        searched = (board.bbs_dir / "DORINFO1.DEF").read_bytes()
        door = self.start(board, args=["--dropfile", str(named), str(board.config_path)])
        door.wait_for_prompt()
        door.send(b"\r")
        self.assertExit(door, 0)
        # The seconds-left line is worked out again from the 45 minutes left.
        self.assertEqual(named.read_bytes().split(b"\r\n")[17], b"2700")
        self.assertEqual((board.bbs_dir / "DORINFO1.DEF").read_bytes(), searched)

    def test_a_dropfile_that_cannot_be_read_is_the_critical_error(self):
        board = self.board().standard()  # BBSDir holds a good DORINFO1.DEF
        board.put(board.root / "notes.txt", b"no drop file\r\n")
        for name, path in (("missing", board.root / "nowhere" / "DOOR.SYS"),
                           ("not a drop file's name", board.root / "notes.txt"),
                           ("a directory", board.bbs_dir)):
            with self.subTest(name):
                status, out = board.run_plain(args=["--dropfile", str(path),
                                                    str(board.config_path)])
                self.assertEqual(status, 0)
                self.assertIn(b"Critical Error [DoorEnv]: Unable to read door information", out)

    def test_mistakes_in_the_options(self):
        board = self.board().standard()
        cfg = str(board.config_path)
        cases = [
            # arguments, the line saying what is wrong
            (["--nodes", "2", cfg], b"lkp: unknown option --nodes\n"),
            (["--node", "0", cfg], b'lkp: --node needs a node number from 1 to 999, not "0"\n'),
            (["--node", "two", cfg],
             b'lkp: --node needs a node number from 1 to 999, not "two"\n'),
            (["--node"], b"lkp: --node needs a value\n"),
            (["--dropfile=", cfg],
             b"lkp: --dropfile needs the drop file's path, at most 119 characters\n"),
            (["--dropfile", "/" + "d" * 119, cfg],
             b"lkp: --dropfile needs the drop file's path, at most 119 characters\n"),
            (["--connect", "70000", cfg],
             b'lkp: --connect needs PORT or HOST:PORT (a port from 1 to 65535), not "70000"\n'),
            (["--connect", "::1:23", cfg],
             b'lkp: --connect needs PORT or HOST:PORT (a port from 1 to 65535), not "::1:23"\n'),
        ]
        for args, line in cases:
            with self.subTest(" ".join(args)):
                self.assertEqual(board.run_streams(args=args),
                                 (1, line + USAGE_LINE, line + USAGE_LINE))

    def test_options_without_the_argument_are_the_usage_refusal(self):
        board = self.board().standard()
        status, out = board.run_plain(args=["--node", "2"])
        self.assertEqual((status, out), (1, b"Usage: LKP <config.fil>\n"
                                            b"   Where <config.fil> is your LKP control file.\n"))

    def test_lkpcheck_takes_the_same_options(self):
        board = self.board().standard()
        board.dorinfo(system=SEARCHED)
        named = board.put(board.root / "host" / "DORINFO3.DEF", dorinfo(NAMED))
        argv = lkpcheck_argv(["--node", "3", "--dropfile", str(named), str(board.config_path)])
        p = subprocess.run(argv, cwd=board.door_dir, env=board.environment({"TASK": "2"}),
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
        text = p.stdout.decode("latin-1")
        self.assertEqual(p.returncode, 0, text)
        self.assertIn("node 3, from the command line's --node", text)
        self.assertIn("--dropfile names the drop file: %s" % named, text)
        self.assertIn("reads %s as DORINFOn.DEF" % named, text)
        self.assertIn('SystemName: "%s"' % NAMED, text)
        p = subprocess.run(lkpcheck_argv(["--nodes", "3", str(board.config_path)]),
                           cwd=board.door_dir, env=board.environment(),
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
        self.assertEqual(p.returncode, 2)
        self.assertTrue(p.stderr.startswith(b"lkpcheck: unknown option --nodes\nUsage: "),
                        p.stderr)


if __name__ == "__main__":
    unittest.main()
