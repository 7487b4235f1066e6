"""The WWIV set-up as the README gives it, as WWIV 5 runs a chain on Linux:
all six drop files in the instance's temp directory with one stamp, the
command line `cd <door dir> && lkp --node %N --dropfile %R LKP.CFG` (STDIO)
or `--dropfile %E` (DOOR32 (Socket)), an LKP.CFG holding nothing, the
socket told apart by the chain's exec mode whatever standard input is, and
lkpcheck's findings for each way the set-up goes wrong."""

import fcntl
import json
import os
import select
import socket
import struct
import subprocess
import termios
import time
import unittest

import lkp_harness

from hosts_trees import LOC_CHAINS, LOC_DOWN, LOC_MAIN, ONLINE, WwivBoard, snapshot
from lkp_harness import DoorTestCase, MESSAGE_PROMPT, PROMPT

CALLER = 2  # Alice, in the door's chain (chain 1) on instance 2
INSTANCES = [
    (1, ONLINE, LOC_MAIN, 0),
    (2, ONLINE, LOC_CHAINS, 1),
    (0, 0, LOC_DOWN, 0),
    (0, 0, LOC_DOWN, 0),
    (3, ONLINE, LOC_MAIN, 0),
]
HANDLES = ["SAM SYSOP", "ALICE CALLER", "BOB"]


def chains_json(exec_mode, multi_user=True, line="cd /srv/doors/lookabout && lkp LKP.CFG"):
    return json.dumps({"version": 1, "chains": [
        {"filename": line, "description": "Lookabout", "exec_mode": exec_mode, "dir": "bbs",
         "multi_user": multi_user},
        {"filename": "tw2002", "description": "Tradewars", "exec_mode": "STDIO",
         "multi_user": False}]})


def wwiv_drop_files(temp, instance, handle):
    """The six files of bbs/dropfile.cpp for Alice on the instance, the
    socket (or 0) on DOOR32.SYS line 2, comm type 0 as on Linux."""
    files = {
        "dorinfo1.def": ["Test WWIV BBS", "SAM", "SYSOP", "COM1", "38400 BAUD,N,8,1", "0",
                         "ALICE", "CALLER", "Springfield", "1", "50", "45"],
        "door.sys": ["COM1", "38400", "8", str(instance), "38400", "Y", "N", "N", "N",
                     "Alice Caller", "Springfield, IL", "555-1212", "Alice Caller", "X", "50",
                     "10", "12/24/26", "2700", "45", "GR", "25", "N", "1,2,3", "0", "12/31/99",
                     "2", "Y", "0", "0", "0", "0", "01/01/80", "data", "gfiles", "Sam Sysop",
                     "ALICE CALLER", "00:01", "Y", "N", "N", "7", "0", "12/24/26", "16:00",
                     "00:01", "99", "0", "0", "0", "", "0", "0"],
        "door32.sys": ["0", str(handle), "38400", "WWIV 5.9", "2", "Alice Caller",
                       "ALICE CALLER", "50", "2700", "1", str(instance)],
        "chain.txt": ["2", "ALICE CALLER", "Alice Caller", "", "30", "F", "0", "12/24/26",
                      "80", "25", "50", "0", "0", "1", "1", "2700"],
        "callinfo.bbs": ["Alice Caller", "3", "Springfield", "", "", "", "", ""],
        "pcboard.sys": ["-1", "0"],
    }
    stamp = int(time.time()) // 2 * 2  # one DOS stamp for all six, as WWIV writes them
    for name, lines in files.items():
        path = temp / name
        path.write_bytes(lkp_harness.dos_lines(lines))
        os.utime(path, (stamp, stamp))
    return temp


class ChainDoor(lkp_harness.Door):
    """lkp as WWIV runs a chain: standard input and output a terminal (wwivd's
    own, or the STDIO chain's pseudo-terminal), the caller's socket
    inherited. The screen is read from where the caller should be; the
    other side is kept to show that nothing reached it."""

    def __init__(self, argv, cwd, env, handle_fd, ours, caller_on_socket):
        terminal, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        try:
            self.proc = subprocess.Popen(argv, cwd=cwd, env=env, stdin=slave, stdout=slave,
                                         stderr=slave, pass_fds=(handle_fd,),
                                         start_new_session=True)
        finally:
            os.close(slave)
        self.sock = ours
        self.terminal = terminal
        self.master = ours.fileno() if caller_on_socket else terminal
        self.other = terminal if caller_on_socket else ours.fileno()
        self.screen, self.stream = lkp_harness.new_screen()
        self.screen.write_process_input = self._answer
        self.transcript = bytearray()
        self.eof = False

    def other_side(self):
        out = b""
        while select.select([self.other], [], [], 0.05)[0]:
            try:
                data = os.read(self.other, 65536)
            except OSError:
                break
            if not data:
                break
            out += data
        return out

    def close(self):
        if self.master is not None:
            self.master = None
            os.close(self.terminal)
            self.sock.close()


class WwivSetUp(DoorTestCase):

    def wwiv(self, name="board", exec_mode="STDIO", multi_user=True, handle=0):
        board = WwivBoard(os.path.join(self.tmp, name), INSTANCES, HANDLES)
        board.put(board.data / "chains.json", chains_json(exec_mode, multi_user))
        board.put(board.config_path, b"")  # LKP.CFG needs nothing on WWIV
        self.temp = wwiv_drop_files(board.wwiv / "e" / str(CALLER) / "temp", CALLER, handle)
        return board

    def stdio_args(self, board):
        return ["--node", str(CALLER), "--dropfile", str(self.temp / "door.sys"), "LKP.CFG"]

    def start_at(self, board, args):
        door = self.start(board, args=args)
        door.wait_for_prompt()
        return door

    def test_stdio_line_takes_the_instance_among_six_drop_files_of_one_second(self):
        board = self.wwiv()
        door = self.start_at(board, self.stdio_args(board))
        self.assertFrame(door.screen, 5, "Test WWIV BBS")
        door.send(b"1\r")
        door.wait_for_text(MESSAGE_PROMPT, row=22, col=15)
        door.send(b"hello\r")
        self.assertExit(door, 0)
        message = json.loads((board.scratch(1) / "msg0.json").read_text())
        self.assertEqual((message["from_instance"], message["from_user"], message["dest_inst"]),
                         (CALLER, 2, 1))
        self.assertEqual(message["message"], "Alice Caller says: hello")

    def test_own_instance_and_instances_past_the_end_get_a_line(self):
        cases = [("2", "Cannot page the instance you are on."),
                 ("7", "There is no instance 7 on this board (1-5)."),
                 ("3", "There is no user on instance 3.")]
        for digit, line in cases:
            with self.subTest(typed=digit):
                board = self.wwiv("b" + digit)
                before = self.unchanged(board)
                door = self.start_at(board, self.stdio_args(board))
                door.send(digit.encode() + b"\r")
                door.wait_for_text(line, row=23, col=15)
                door.send(b" ")
                self.assertExit(door, 0)
                self.assertEqual(self.unchanged(board), before)  # no message written

    def unchanged(self, board):
        # DOOR.SYS is written back at exit; nothing else may change.
        files = snapshot(board.root)
        files.pop("wwiv/e/%d/temp/door.sys" % CALLER)
        return files

    def test_socket_chain_with_a_terminal_on_standard_input(self):
        # wwivd started from a terminal: a DOOR32 (Socket) chain's door has
        # that terminal on standard input and the caller on the socket; a
        # STDIO chain's door has WWIV's pseudo-terminal and the socket too,
        # which it must leave to WWIV.
        for exec_mode, on_socket in (("none", True), ("STDIO", False)):
            with self.subTest(exec_mode=exec_mode):
                ours, theirs = socket.socketpair()
                os.set_inheritable(theirs.fileno(), True)
                board = self.wwiv(exec_mode, exec_mode=exec_mode, handle=theirs.fileno())
                args = ["--dropfile", str(self.temp / "door32.sys"), "LKP.CFG"]
                door = ChainDoor(board.argv(args), board.door_dir, board.environment(),
                                 theirs.fileno(), ours, on_socket)
                self.addCleanup(door.kill)
                theirs.close()
                door.wait_for_text(PROMPT, row=21, col=15)
                self.assertEqual(door.row(9)[20:].rstrip(), "Sam Sysop             Main Menu")
                self.assertNotIn(b"Enter node", door.other_side())
                door.send(b"\r")
                self.assertExit(door, 0)
                self.assertNotIn(b"Enter node", door.other_side())


class WwivSetUpCheck(DoorTestCase):

    def check(self, board, args, env=None):
        p = subprocess.run(lkp_harness.lkpcheck_argv(args), cwd=board.door_dir,
                           env=board.environment(env), capture_output=True, timeout=10)
        return p.returncode, p.stdout.decode("latin-1")

    def wwiv(self, name="board", exec_mode="STDIO", multi_user=True):
        board = WwivBoard(os.path.join(self.tmp, name), INSTANCES, HANDLES)
        board.put(board.data / "chains.json",
                  chains_json(exec_mode, multi_user,
                              "cd /srv/doors/lookabout && lkp --node %N --dropfile %R LKP.CFG"))
        board.put(board.config_path, b"")
        self.temp = wwiv_drop_files(board.wwiv / "e" / str(CALLER) / "temp", CALLER, 0)
        return board

    def test_the_readme_lines_give_no_warning(self):
        board = self.wwiv()
        status, out = self.check(board, ["--node", "2", "--dropfile",
                                         str(self.temp / "door.sys"), "LKP.CFG"])
        self.assertEqual(status, 0, out)
        self.assertNotIn("WARNING", out)
        self.assertIn("chain 1 \"Lookabout\": \"cd /srv/doors/lookabout && lkp --node %N "
                      "--dropfile %R LKP.CFG\", exec mode STDIO, multi user Yes", out)
        self.assertIn("the door talks on standard input and output (WWIV's pseudo-terminal), "
                      "never on the socket", out)
        board = self.wwiv("socket", exec_mode="none")
        status, out = self.check(board, ["--dropfile", str(self.temp / "door32.sys"), "LKP.CFG"])
        self.assertNotIn("WARNING", out)
        self.assertIn("exec mode DOOR32 (Socket)", out)
        self.assertIn("the door talks to the caller over the socket DOOR32.SYS (%E) hands over",
                      out)

    def test_findings(self):
        cases = [
            # BBS=%I: the search takes DORINFO1.DEF, which names no node
            ("search", {}, lambda b: ["LKP.CFG"], {"BBS": None},
             "the door settles on node 1 from %s, which names no node, on a board of 5 "
             "nodes: every caller is node 1"),
            ("single", {"multi_user": False}, None, {},
             "chain 1 \"Lookabout\" is not multi-user: while one caller is in it, WWIV turns "
             "every other away"),
            ("fossil", {"exec_mode": "FOSSIL"}, None, {},
             "chain 1 \"Lookabout\" has exec mode SyncFoss, which does not reach lkp on Linux"),
        ]
        for name, board_args, argv, env, finding in cases:
            with self.subTest(case=name):
                board = self.wwiv(name, **board_args)
                args = argv(board) if argv else ["--node", "2", "--dropfile",
                                                 str(self.temp / "door.sys"), "LKP.CFG"]
                if "BBS" in env:
                    env = {"BBS": str(self.temp)}
                status, out = self.check(board, args, env)
                where = str(self.temp / "dorinfo1.def")
                self.assertIn("WARNING: " + finding.replace("%s", where), out)

    @unittest.skipIf(os.geteuid() == 0, "root reads every file")
    def test_unreadable_instance_file(self):
        board = self.wwiv()
        (board.data / "instance.dat").chmod(0)
        self.addCleanup((board.data / "instance.dat").chmod, 0o644)
        status, out = self.check(board, ["--node", "2", "--dropfile",
                                         str(self.temp / "door.sys"), "LKP.CFG"])
        self.assertNotEqual(status, 0)
        self.assertIn("make instance.dat readable by the door's user", out)
        self.assertNotIn("line 2 must name", out)


if __name__ == "__main__":
    unittest.main()
