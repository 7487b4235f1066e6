"""lkpcheck on boards with one set-up mistake each: the mistake is the first
problem named, with its fix; its consequences come after it, not as
problems of their own."""

import os
import pathlib
import pwd
import subprocess
import time
import unittest

import lkp_harness
from hosts_trees import INUSE, SynchronetBoard, sbbs_node
from hosts_trees import door32 as hosts_door32
from lkp_harness import REPO, DoorTestCase, lkpcheck_argv, dos_lines


def door32(name="Jane Sysop", alias="jane", node=1, comm_type=0, handle=0):
    return dos_lines([str(comm_type), str(handle), "38400", "Some BBS 1.0", "17", name, alias,
                      "50", "45", "1", str(node)])


DOOR_SYS = ["COM1:", "38400", "8", "1", "38400", "Y", "Y", "Y", "Y", "JANE CALLER",
            "Springfield", "555-1234", "555-9876", "SECRET", "100", "42", "03/14/96", "2700",
            "45", "GR", "24", "N", "1,2,3", "2", "12/31/99", "17", "Y", "5", "12", "250",
            "999999"]


class Findings(DoorTestCase):

    def check(self, board, args=None, env=None, cwd=None):
        """(status, report, problems in the order the report names them)."""
        argv = lkpcheck_argv([str(board.config_path)] if args is None else args)
        p = subprocess.run(argv, cwd=cwd or board.door_dir, env=board.environment(env),
                           stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, timeout=30)
        text = p.stdout.decode("latin-1")
        self.assertIn("\nSummary: ", text)
        summary = text.split("\nSummary: ", 1)[1]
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

    def test_a_healthy_two_node_boards_report_is_short(self):
        board = self.clean_board()
        board.sysdat(node_count=2)
        board.actions(["Entered door%In a door", "Read mail%Reading mail"])
        board.callers_log(board.node_dir(1), ["JANE CALLER logged on", "Entered door"])
        board.callers_log(board.node_dir(2), ["BOB RAY logged on", "Read mail"])
        status, report, problems = self.check(board)
        self.assertEqual((status, problems), (0, []), report)
        lines = report.splitlines()
        # Rows on an 80-column terminal, a long line wrapping: measured at 22
        # lines, 23 rows as root with --as (with the command line and the next
        # prompt, one 80x25 screen), 24 as an ordinary user, told how to run it.
        rows = sum(max(1, -(-len(line) // 80)) for line in lines)
        self.assertLessEqual(len(lines), 22, report)
        self.assertLessEqual(rows, 23 if os.geteuid() == 0 else 24, report)
        self.assertEqual([l for l in lines if "no row" in l],
                         ["Nodes: rows shown: nodes 1 to 2; nodes 3 to 8: no row (NodeCount 2); "
                          "every node's row without a caller: lkp --who [--json] <config.fil>"])
        for internal in ("InfoFileKind", "ComPort", "ModemBPS", "\\", "81 bytes", "256 bytes"):
            self.assertNotIn(internal, report)
        # Each file once, its directory named where it was found.
        self.assertEqual(report.count("DORINFO1.DEF"), 1, report)
        self.assertIn("DORINFO1.DEF: taken as DORINFOn.DEF", report)
        for path in (board.bbs_dir / "DORINFO1.DEF", board.bbs_dir / "SYSDAT2.DAT",
                     board.bbs_dir / "EXITINFO.BBS", board.door_dir / ".lkpstate"):
            self.assertNotIn(str(path), report)
        self.assertEqual(report.count(str(board.node_dir(2))), 1, report)
        self.assertIn('node 2: %s: "BOB RAY' % board.node_dir(2), report)
        self.assertIn("remembered scans: none yet; to be kept in .lkpstate beside LKP.CFG", report)
        # Once the door has run (and rewritten the drop file), the records of
        # its scans take no more room.
        door = self.start_at_prompt(board)
        door.close()
        door.wait_exit()
        status, after, problems = self.check(board)
        self.assertEqual((status, problems), (0, []), after)
        self.assertIn("remembered scans: kept in .lkpstate beside LKP.CFG; every record fits its "
                      "log", after)
        self.assertEqual(len(after.splitlines()), len(lines), after)

    def test_remembered_scans_named_where_the_door_would_keep_them(self):
        cache = pathlib.Path(self.tmp) / "cache"
        env = {"XDG_CACHE_HOME": str(cache)}
        kept_aside = "remembered scans: none yet; to be kept in %s" % (cache / "lookabout")
        cases = [("others may write .lkpstate", 0o777, None, 1)]
        if os.geteuid() != 0:  # root may write any directory
            cases.append(("the door's directory is read-only", None, 0o555, 0))
        for what, state_mode, door_mode, warnings in cases:
            with self.subTest(what):
                board = self.clean_board(what.split()[1])
                if state_mode is not None:
                    (board.door_dir / ".lkpstate").mkdir()
                    os.chmod(board.door_dir / ".lkpstate", state_mode)
                if door_mode is not None:
                    os.chmod(board.door_dir, door_mode)
                    self.addCleanup(os.chmod, board.door_dir, 0o755)
                status, report, problems = self.check(board, env=env)
                self.assertEqual((status, len(problems)), (0, warnings), report)
                self.assertIn(kept_aside, report)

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

    def test_a_stale_drop_file_wins_over_a_newer_one_searched_later(self):
        board = self.clean_board()
        old = board.bbs_dir / "DORINFO1.DEF"
        day_ago = time.time() - 86400
        os.utime(old, (day_ago, day_ago))
        fresh = board.root / "temp" / "node1"
        new = board.put(fresh / "DOOR32.SYS", door32())
        status, report, problems = self.check(board, env={"RA": str(fresh)})
        self.assertEqual(status, 0, report)
        self.assertEqual(len(problems), 1, report)
        self.assertFirstProblem(problems, report, "WARNING:", "the drop file read",
                                str(old), "is older than", str(new),
                                time.strftime("%Y-%m-%d", time.localtime(day_ago)),
                                "from RA", "remove the old file")
        # The directory holding the newer file is one the search never reached.
        self.assertRegex(report, r"\d\. %s, from RA: not searched" % fresh)

    def test_a_drop_file_left_from_an_earlier_call(self):
        board = self.clean_board()
        hours_ago = time.time() - 7 * 3600
        os.utime(board.bbs_dir / "DORINFO1.DEF", (hours_ago, hours_ago))
        status, report, problems = self.check(board)
        self.assertEqual(status, 0, report)
        self.assertEqual(len(problems), 1, report)
        self.assertFirstProblem(problems, report, "WARNING:", "DORINFO1.DEF", "7 hours ago",
                                "left from an earlier call")

    def test_task_disagrees_with_the_drop_files_node(self):
        board = self.clean_board()
        (board.bbs_dir / "DORINFO1.DEF").unlink()
        board.put(board.bbs_dir / "DOOR32.SYS", door32(node=1))
        board.config(system_name="Night Owl BBS")
        status, report, problems = self.check(board, env={"TASK": "2"})
        self.assertEqual(status, 0, report)
        self.assertEqual(len(problems), 1, report)
        self.assertFirstProblem(problems, report, "WARNING:", "TASK gives node 2",
                                "DOOR32.SYS line 11 says node 1", "the door runs on node 1",
                                "have the door read node 2's")

    def test_task_unset_with_another_nodes_dorinfo(self):
        board = self.clean_board()
        board.config(lines=["BBSDir %s" % board.bbs_dir])  # no Node line
        (board.bbs_dir / "DORINFO1.DEF").rename(board.bbs_dir / "DORINFO2.DEF")
        status, report, problems = self.check(board)
        self.assertEqual(status, 1, report)
        self.assertFirstProblem(problems, report, "ERROR:", "no drop file found",
                                "DORINFO2.DEF is node 2's drop file",
                                "neither TASK, --node nor a Node line gives one",
                                "start the door with TASK=2 (or --node 2)")
        self.assertNotIn("set BBSDir", problems[0])

    def test_bbsdir_left_out(self):
        board = self.clean_board()
        board.config(lines=["Node 1"])
        status, report, problems = self.check(board, env={"RA": str(board.bbs_dir)})
        self.assertEqual(status, 0, report)
        self.assertEqual(len(problems), 1, report)
        self.assertFirstProblem(problems, report, "WARNING:", "BBSDir is not set",
                                "SYSDAT2.DAT is looked for as /SYSDAT2.DAT:",
                                "only node 1's row is shown",
                                "set BBSDir to the directory holding SYSDAT2.DAT",
                                "lkpcheck --init-board")

    def test_bbsdir_naming_the_drop_file(self):
        board = self.clean_board()
        board.config(bbs_dir=board.bbs_dir / "DORINFO1.DEF")
        status, report, problems = self.check(board)
        self.assertEqual(status, 0, report)
        self.assertEqual(len(problems), 1, report)
        self.assertFirstProblem(problems, report, "WARNING:", "BBSDir names a file",
                                "DORINFO1.DEF/SYSDAT2.DAT", "which cannot be",
                                "name the drop file with lkp --dropfile")

    def test_a_drop_file_the_door_has_rewritten_for_an_earlier_caller(self):
        # Jane's call: the door runs and writes DOOR.SYS back, with a fresh stamp.
        board = self.clean_board()
        (board.bbs_dir / "DORINFO1.DEF").unlink()
        board.config(system_name="Night Owl BBS")
        door_sys = board.put(board.bbs_dir / "DOOR.SYS", dos_lines(DOOR_SYS))
        hours_ago = time.time() - 5 * 3600
        os.utime(door_sys, (hours_ago, hours_ago))
        board.callers_log(board.node_dir(1), ["JANE CALLER logged on"])
        board.run_plain()
        self.assertGreater(door_sys.stat().st_mtime, hours_ago + 3600)
        status, report, problems = self.check(board)
        self.assertEqual(problems, [], report)
        # Bob's call on node 1, and the board wrote no new drop file.
        board.callers_log(board.node_dir(1), ["JANE CALLER logged on", "BOB RAY logged on"])
        status, report, problems = self.check(board)
        self.assertEqual(status, 0, report)
        self.assertEqual(len(problems), 1, report)
        self.assertFirstProblem(problems, report, "WARNING:",
                                "the drop file's caller is \"Jane Caller\"",
                                "node 1's callers log", "says \"BOB RAY\" is on it",
                                "left from an earlier call")
        # On a host the host's record of the node stands for the callers log.
        sbbs = SynchronetBoard(os.path.join(self.tmp, "sbbs"),
                               [sbbs_node(INUSE, user=1), sbbs_node(INUSE, user=2)],
                               ["Sam Sysop", "Alice Caller"], node=1)
        sbbs.put(sbbs.bbs_dir / "DOOR32.SYS",
                 dos_lines(hosts_door32(1, "Synchronet 3.22", 45, name="Alice Caller")))
        status, report, problems = self.check(sbbs)
        self.assertEqual(len(problems), 1, report)
        self.assertFirstProblem(problems, report, "WARNING:",
                                "the drop file's caller is \"Alice Caller\"",
                                "node 1's record in node.dab", "says \"Sam Sysop\" is on it")

    def test_no_node_given_on_a_board_of_two(self):
        board = self.clean_board()
        board.sysdat(node_count=2)
        board.config(lines=["BBSDir %s" % board.bbs_dir])  # no Node line, and no TASK
        board.callers_log(board.node_dir(1), ["BOB RAY logged on"])
        board.callers_log(board.node_dir(2), ["JANE CALLER logged on"])
        status, report, problems = self.check(board)
        self.assertEqual(status, 0, report)
        self.assertEqual(len(problems), 1, report)
        self.assertFirstProblem(problems, report, "WARNING:", "no node is given",
                                "the door runs as node 1",
                                "node 1's callers log says \"BOB RAY\" is on it",
                                "not the drop file's \"Jane Caller\"", "node 1's page",
                                "--node N or TASK=N")
        # Told the node, nothing is wrong.
        status, report, problems = self.check(board, env={"TASK": "2"})
        self.assertEqual(problems, [], report)

    def test_patterns_that_never_match_in_practice(self):
        board = self.clean_board()
        long_pattern = "Entered the door of doors!"  # 26 characters
        board.actions(["entered door%In a door", "Read mail %Reading mail",
                       " File area%Browsing files", long_pattern + "%Somewhere",
                       "Paged sysop%Paging"])
        board.callers_log(board.node_dir(1), ["JANE CALLER logged on", "Read mail",
                                              "Entered door 3", "File area 2", "Paged sysop"])
        status, report, problems = self.check(board)
        self.assertEqual(status, 0, report)
        self.assertEqual(len(problems), 4, report)
        expected = [
            ("LKACTION.CFG line 4", "is cut to 24 characters"),
            ("LKACTION.CFG line 1", "\"entered door\"", "node 1's callers log line",
             "\"Entered door 3\"", "only when letter case is ignored"),
            ("LKACTION.CFG line 2", "\"Read mail \"", "blank at its end"),
            ("LKACTION.CFG line 3", "\" File area\"", "blank at its start"),
        ]
        for parts in expected:
            matching = [p for p in problems if all(part in p for part in parts)]
            self.assertEqual(len(matching), 1, "%s\n%s" % (parts, report))
        # Line 5 matches as written: nothing said of it.
        self.assertFalse([p for p in problems if "line 5" in p], report)

    def test_another_calls_exitinfo(self):
        def record(name):
            data = bytearray(476)
            data[241] = len(name)
            data[242:242 + len(name)] = name.encode()
            return bytes(data)
        hour_ago = time.time() - 3600
        for case, name, stamp, parts in [
                ("older", "JANE CALLER", hour_ago, ["seconds older than the drop file",
                                                    "left by an earlier call"]),
                ("other", "BOB RAY", None, ["is for \"BOB RAY\" but the drop file for "
                                            "\"Jane Caller\", so it is another caller's"])]:
            with self.subTest(case):
                board = self.clean_board(case)
                exit_info = board.put(board.bbs_dir / "EXITINFO.BBS", record(name))
                if stamp:
                    os.utime(exit_info, (stamp, stamp))
                dorinfo = str(board.bbs_dir / "DORINFO1.DEF")
                for args in ([str(board.config_path)],
                             ["--dropfile", dorinfo, str(board.config_path)]):
                    status, report, problems = self.check(board, args=args)
                    self.assertEqual(status, 0, report)
                    self.assertEqual(len(problems), 1, report)
                    self.assertFirstProblem(problems, report, "WARNING:", str(exit_info),
                                            "leaves it unread and untouched", *parts)
                    self.assertIn('UserName: "Jane Caller"', report)

    def test_what_the_doors_user_cannot_write(self):
        board = self.clean_board()
        lines = DOOR_SYS
        (board.bbs_dir / "DORINFO1.DEF").unlink()
        board.config(system_name="Night Owl BBS")
        door_sys = board.put(board.bbs_dir / "DOOR.SYS", dos_lines(lines))
        mwork = board.page_file(1).parent
        if os.geteuid() == 0:
            # Root may write anything: the check runs as the door's user.
            user = pwd.getpwnam("nobody")
            for path in [board.root] + list(board.root.rglob("*")):
                os.chmod(path, 0o755 if path.is_dir() else 0o644)
            os.chmod(self.tmp, 0o755)
            args = ["--as", "nobody", str(board.config_path)]
        else:
            os.chmod(mwork, 0o555)
            os.chmod(door_sys, 0o444)
            self.addCleanup(os.chmod, mwork, 0o755)
            args = [str(board.config_path)]
        argv = [lkp_harness.lkpcheck_binary()] + args
        p = subprocess.run(argv, cwd=board.door_dir, env=board.environment(),
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
        report = p.stdout.decode("latin-1")
        self.assertEqual(p.returncode, 0, report + p.stderr.decode())
        problems = [line.strip() for line in report.split("\nSummary: ")[1].splitlines()
                    if line.strip().startswith(("ERROR:", "WARNING:"))]
        self.assertEqual(len(problems), 2, report)
        self.assertFirstProblem(problems, report, "WARNING:", "the drop file", str(door_sys),
                                "is not writable for", "cannot rewrite it at exit")
        self.assertIn("the page directory", problems[1])
        self.assertIn("is not writable", problems[1])

    def test_root_without_as_is_warned(self):
        if os.geteuid() != 0:
            self.skipTest("runs as root only")
        board = self.clean_board()
        p = subprocess.run([lkp_harness.lkpcheck_binary(), str(board.config_path)],
                           cwd=board.door_dir, env=board.environment(),
                           stdout=subprocess.PIPE, timeout=30)
        report = p.stdout.decode("latin-1")
        problems = [line.strip() for line in report.split("\nSummary: ")[1].splitlines()
                    if line.strip().startswith(("ERROR:", "WARNING:"))]
        self.assertEqual(len(problems), 1, report)
        self.assertFirstProblem(problems, report, "WARNING:", "lkpcheck runs as root",
                                "or as root with --as USER")

    def test_door32_telnet_without_a_handle(self):
        board = self.clean_board()
        (board.bbs_dir / "DORINFO1.DEF").unlink()
        board.put(board.bbs_dir / "DOOR32.SYS", door32(comm_type=2, handle=-1))
        board.config(system_name="Night Owl BBS")
        status, report, problems = self.check(board)
        self.assertEqual(status, 0, report)
        self.assertIn("DOOR32.SYS comm type 2 (telnet), handle -1", report)
        self.assertEqual(len(problems), 1, report)
        self.assertFirstProblem(problems, report, "WARNING:", "comm type 2 (telnet) but handle -1",
                                "no socket is handed over", "lkp --connect")
        # With --connect the handle is not used, and nothing is wrong.
        status, report, problems = self.check(
            board, args=["--connect", "4321", str(board.config_path)])
        self.assertEqual(problems, [], report)
        self.assertIn("--connect is given", report)
        self.assertIn('port 4321 of "127.0.0.1"', report)

    def test_door32_handle_of_a_socket(self):
        board = self.clean_board()
        (board.bbs_dir / "DORINFO1.DEF").unlink()
        board.config(system_name="Night Owl BBS")
        import socket
        ours, theirs = socket.socketpair()
        self.addCleanup(ours.close)
        self.addCleanup(theirs.close)
        board.put(board.bbs_dir / "DOOR32.SYS", door32(comm_type=2, handle=theirs.fileno()))
        p = subprocess.run(lkp_harness.lkpcheck_argv([str(board.config_path)]),
                           cwd=board.door_dir, env=board.environment(), pass_fds=[theirs.fileno()],
                           stdout=subprocess.PIPE, timeout=30)
        report = p.stdout.decode("latin-1")
        self.assertIn("handle %d is an open socket here" % theirs.fileno(), report)
        self.assertIn("No problems found", report)

    def test_comments_and_a_zero_node_count_are_said_once(self):
        board = self.clean_board()
        board.actions(["; what each pattern means", "; the later line wins", "",
                       "File Area%Browsing files"])
        board.sysdat(node_count=0)
        for k in (4, 5, 6):
            board.node_dir(k).rmdir()
        status, report, problems = self.check(board)
        self.assertEqual(status, 0, report)
        self.assertIn('1 activity (3 lines without "%" skipped: comments and blank lines)', report)
        self.assertNotIn("skipped (comment)\n", report)
        self.assertEqual(len(problems), 1, report)
        self.assertFirstProblem(problems, report, "WARNING:", "SYSDAT1.DAT gives 0 nodes")
        self.assertIn("node 5: no row while the node count is 0 (see above); its directory",
                      report)


if __name__ == "__main__":
    unittest.main()
