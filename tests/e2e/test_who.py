"""lkp --who: the board's rows without a caller, as lines or as JSON, on the
DOS board files and on Synchronet- and WWIV-shaped trees; nothing written,
the same privacy as the screen, and a board that cannot be read refused."""

import json
import os
import re
import unittest

from hosts_trees import (INUSE, WFC, EnigmaBoard, MysticBoard, SynchronetBoard, WwivBoard, sbbs_node,
                         snapshot)
import subprocess

from lkp_harness import DoorTestCase, WAITING_FOR_CALL, lkpcheck_argv
import test_hosts_enigma as enigma
import test_hosts_mystic as mystic
import test_hosts_synchronet as sbbs
import test_hosts_wwiv as wwiv

ISO_TIME = re.compile(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d$")


def text_line(node, row):
    """A --who line: the number in ten columns, then the row as the door shows it."""
    return (str(node).ljust(10) + row).rstrip()


class WhoCase(DoorTestCase):

    def who(self, board, *options, env=None):
        """Runs lkp --who on the board; (status, stdout, stderr), the board's
        files checked to be untouched."""
        before = snapshot(board.root)
        status, out, err = board.run_streams(["--who"] + list(options) + [str(board.config_path)],
                                             env=env)
        self.assertEqual(snapshot(board.root), before, "--who wrote to the board")
        return status, out, err

    def who_json(self, board, env=None):
        status, out, err = self.who(board, "--json", env=env)
        self.assertEqual((status, err), (0, b""), out)
        out.decode("utf-8")  # strictly UTF-8
        return json.loads(out)


class DosBoard(WhoCase):

    def dos_board(self, node_count=3):
        board = self.board().standard(node_count=node_count)
        board.actions(["File Area%Browsing files", "Chat%In chat"])
        board.users([("Jane Caller", "Janie")])
        board.callers_log(board.node_dir(1), ["Jane Caller logged on at 10:02",
                                              "Entered File Area"])
        # A CP437 name with an escape sequence in it.
        board.callers_log(board.node_dir(2), [b"J\x81rgen \x1b[2J logged on at 10:05",
                                              "Chat requested"])
        # No drop file: --who has no caller.
        os.remove(board.bbs_dir / "DORINFO1.DEF")
        return board

    def test_text_rows_as_the_door_shows_them(self):
        board = self.dos_board()
        status, out, err = self.who(board)
        self.assertEqual((status, err), (0, b""))
        self.assertEqual(out.decode("utf-8").splitlines(), [
            text_line(1, "Janie".ljust(22) + "Browsing files"),
            text_line(2, "J\u00fcrgen  [2J".ljust(22) + "In chat"),
            text_line(3, WAITING_FOR_CALL),
        ])

    def test_json(self):
        board = self.dos_board()
        board.config(system_name="Dos & <Board>")
        got = self.who_json(board, env={"TZ": "EST5"})
        self.assertRegex(got["time"], ISO_TIME)
        self.assertTrue(got["time"].endswith("-05:00"), got["time"])
        self.assertEqual(got["board"], "Dos & <Board>")
        self.assertEqual(got["nodes"], [
            {"node": 1, "status": "online", "name": "Janie", "activity": "Browsing files"},
            {"node": 2, "status": "online", "name": "J\u00fcrgen  [2J", "activity": "In chat"},
            {"node": 3, "status": "waiting", "name": "", "activity": WAITING_FOR_CALL},
        ])

    def test_the_doors_remembered_scans_are_left_as_they_are(self):
        board = self.dos_board()
        board.dorinfo()  # the door's own run, with its caller
        door = self.start_at_prompt(board)
        door.send(b"\r")
        self.assertExit(door, 0)
        os.remove(board.bbs_dir / "DORINFO1.DEF")
        records = sorted((board.door_dir / ".lkpstate").iterdir())
        self.assertTrue(records, "the door remembered nothing")
        # Lines appended since the door's run are in the row.
        with open(board.node_dir(1) / "NWORK" / "CALLERS.LOG", "ab") as log:
            log.write(b"Chat requested\r\n")
        status, out, _ = self.who(board)  # checks that no file changed
        self.assertEqual(status, 0)
        self.assertEqual(out.decode("utf-8").splitlines()[0],
                         text_line(1, "Janie".ljust(22) + "In chat"))

    def test_at_most_the_eight_node_directories(self):
        board = self.dos_board(node_count=12)
        status, out, _ = self.who(board)
        self.assertEqual(status, 0)
        self.assertEqual(len(out.splitlines()), 8)

    def test_board_that_cannot_be_read(self):
        cases = [
            ("LKNODES.CFG", b"You must have a LKNODES.CFG in your current directory!"),
            ("LKACTION.CFG", b"You must have a LKACTION.CFG in your current directory!"),
        ]
        for name, message in cases:
            with self.subTest(name):
                board = self.dos_board()
                os.remove(board.door_dir / name)
                status, out, err = self.who(board)
                self.assertEqual((status, out), (1, b""))
                self.assertIn(message, err)
                self.assertNotIn(b"\x1b", err)

    def test_configuration_file_that_cannot_be_read(self):
        board = self.dos_board()
        status, out, err = board.run_streams(["--who", str(board.root / "nowhere.cfg")])
        self.assertEqual((status, out), (1, b""))
        self.assertIn(b"nowhere.cfg cannot be read", err)

    def test_options_that_do_not_go_with_it(self):
        board = self.dos_board()
        for args, message in [
            (["--json"], b"--json goes with --who"),
            (["--who", "--node", "2"], b"--who takes no --node"),
            (["--who", "--dropfile", "x"], b"--who takes no --node"),
        ]:
            with self.subTest(args):
                status, _, err = board.run_streams(args + [str(board.config_path)])
                self.assertEqual(status, 1)
                self.assertIn(message, err)
        status, out, err = board.run_streams(["--who", "--json"])
        self.assertEqual((status, out), (1, b""))
        self.assertIn(b"the configuration file is needed", err)


class SynchronetWho(WhoCase):

    def test_text_and_json_with_the_hosts_privacy_and_states(self):
        # Ten nodes: past the eight rows of the screen.
        nodes = sbbs.NODES + [sbbs_node(WFC), sbbs_node(INUSE, 0, user=5)]
        board = SynchronetBoard(os.path.join(self.tmp, "board"), nodes, sbbs.NAMES,
                                sbbs.PROGRAMS, ext={8: b"playing \x01hchess\x01n on node 8 again"})
        os.remove(board.bbs_dir / "DOOR32.SYS")
        status, out, err = self.who(board)
        self.assertEqual((status, err), (0, b""))
        want_rows = sbbs.EXPECTED_ROWS + [WAITING_FOR_CALL, sbbs.row("Bob", "at main menu")]
        self.assertEqual(out.decode("utf-8").splitlines(),
                         [text_line(k, r) for k, r in enumerate(want_rows, 1)])

        got = self.who_json(board)
        self.assertEqual(got["board"], "Test Synchronet BBS")
        self.assertEqual(len(got["nodes"]), 10)
        summary = [(n["node"], n["status"], n["name"]) for n in got["nodes"]]
        self.assertEqual(summary, [
            (1, "online", "Sam Sysop"), (2, "online", "Alice Caller"),
            (3, "waiting", ""),                      # QUIET: hidden
            (4, "online", "UNKNOWN USER"),           # anonymous
            (5, "logon", ""), (6, "waiting", ""), (7, "online", "Bob"),
            (8, "online", "DELETED USER"), (9, "waiting", ""), (10, "online", "Bob")])
        self.assertEqual(got["nodes"][4]["activity"], "At login prompt")
        self.assertEqual(got["nodes"][2]["activity"], WAITING_FOR_CALL)

    def test_lkpcheck_names_it_with_the_rows(self):
        board = SynchronetBoard(os.path.join(self.tmp, "board"), sbbs.NODES, sbbs.NAMES)
        report = subprocess.run(lkpcheck_argv([str(board.config_path)]), cwd=board.door_dir,
                                env=board.environment(), capture_output=True, text=True).stdout
        self.assertIn("rows shown: nodes 1 to 8; every node's row without a caller: "
                      "lkp --who [--json] <config.fil>", report)

    def test_ctrl_directory_that_cannot_be_read(self):
        board = SynchronetBoard(os.path.join(self.tmp, "board"), sbbs.NODES, sbbs.NAMES)
        os.remove(board.ctrl / "node.dab")
        status, out, err = self.who(board)
        self.assertEqual((status, out), (1, b""))
        self.assertIn(b"node file", err)
        self.assertIn(b"cannot be read", err)


class WwivWho(WhoCase):

    def test_rows_with_invisible_callers_waiting(self):
        board = WwivBoard(os.path.join(self.tmp, "board"), wwiv.INSTANCES, wwiv.HANDLES,
                          wwiv.CHAINS)
        os.remove(board.bbs_dir / "DOOR32.SYS")
        got = self.who_json(board)
        self.assertEqual(got["board"], "Test WWIV BBS")
        self.assertEqual([(n["status"], n["name"], n["activity"]) for n in got["nodes"]], [
            ("online", "Sam Sysop", "Main Menu"),
            ("online", "Alice Caller", "Chains: Door: Lookabout"),  # cut to 24
            ("waiting", "", WAITING_FOR_CALL),
            ("waiting", "", WAITING_FOR_CALL),      # invisible
            ("online", "Mary-Jo O'neil.Jr", "Waiting for Call"),
        ])
        status, out, _ = self.who(board)
        self.assertEqual(status, 0)
        self.assertEqual(out.decode("utf-8").splitlines()[3], text_line(4, WAITING_FOR_CALL))

    def test_board_without_config_json(self):
        board = WwivBoard(os.path.join(self.tmp, "board"), wwiv.INSTANCES, wwiv.HANDLES)
        os.remove(board.wwiv / "config.json")
        status, out, err = self.who(board)
        self.assertEqual((status, out), (1, b""))
        self.assertIn(b"config.json", err)


class MysticWho(WhoCase):

    def test_rows_with_inactive_and_invisible_callers_waiting(self):
        board = MysticBoard(os.path.join(self.tmp, "board"), mystic.CHATS)
        os.remove(board.bbs_dir / "DOOR32.SYS")
        got = self.who_json(board)
        self.assertEqual(got["board"], "Test Mystic BBS")
        self.assertEqual([(n["status"], n["name"], n["activity"]) for n in got["nodes"]], [
            ("online", "Sam Sysop", "Reading messages"),
            ("online", "Alice", "Running Lookabout"),
            ("waiting", "", WAITING_FOR_CALL),      # no chat3.dat
            ("waiting", "", WAITING_FOR_CALL),      # left inactive
            ("waiting", "", WAITING_FOR_CALL),      # invisible
            ("online", "Bob", "Main Menu"),
            ("online", "Carol", "Multi-node chat"),
        ])


class EnigmaWho(WhoCase):

    def test_rows_states_and_privacy(self):
        board = EnigmaBoard(os.path.join(self.tmp, "board"), enigma.LINES)
        os.remove(board.bbs_dir / "DOOR32.SYS")
        status, out, err = self.who(board)
        self.assertEqual((status, err), (0, b""))
        self.assertEqual(out.decode("utf-8").splitlines(),
                         [text_line(k, r) for k, r in enumerate(enigma.EXPECTED_ROWS, 1)])
        got = self.who_json(board)
        self.assertEqual(got["board"], "Test ENiGMA BBS")
        self.assertEqual([(n["status"], n["name"]) for n in got["nodes"]], [
            ("online", "Sam Sysop"), ("online", "Alice"),
            ("logon", ""),                    # not logged on yet
            ("waiting", ""),                  # invisible
            ("online", "Busy Bea"), ("waiting", "")])
        self.assertNotIn("Hidden", json.dumps(got))


if __name__ == "__main__":
    unittest.main()
