"""Waits with bounds: signals end the door while --connect waits for the
host and while a host's rows wait for its locks; a relative host directory
in LKHOST.CFG works after the door changes into DoorDir."""

import fcntl
import os
import signal
import socket
import struct
import subprocess
import time
import unittest

import lkp_harness
from hosts_trees import ACT_MAIN, ACT_XTRN, INUSE, SynchronetBoard, sbbs_node
import test_session_end
from lkp_harness import DoorTestCase, lkpcheck_argv
from test_session_end import DOOR_SYS, rewritten

F_OFD_SETLK = 37


def ofd_lock(fd, kind, length=0):
    """An open-file-description lock, as the hosts take theirs."""
    fcntl.fcntl(fd, F_OFD_SETLK, struct.pack("hhqqi", kind, 0, 0, length, 0))


class SignalsWhileWaiting(DoorTestCase):

    def door_sys_board(self, name):
        """The session-end tests' board: DOOR.SYS, rewritten at the end."""
        return test_session_end.SessionEnd.make_board(self, name)

    def unanswering_port(self):
        """A listener whose queue is full: a connection to it waits."""
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.addCleanup(listener.close)
        listener.bind(("127.0.0.1", 0))
        listener.listen(0)
        port = listener.getsockname()[1]
        for _ in range(3):
            filler = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            self.addCleanup(filler.close)
            filler.setblocking(False)
            try:
                filler.connect(("127.0.0.1", port))
            except BlockingIOError:
                pass
        time.sleep(0.1)
        return port

    def test_a_signal_while_connecting_ends_the_session(self):
        # The connection waits up to 5 s; the signal ends it with its
        # errorlevel and the drop file's write-back, not with the signal.
        for sig, status in ((signal.SIGTERM, 5), (signal.SIGHUP, 1)):
            with self.subTest(signal=sig.name):
                board = self.door_sys_board(sig.name)
                port = self.unanswering_port()
                proc = subprocess.Popen(
                    board.argv(["--connect", str(port), str(board.config_path)]),
                    cwd=board.door_dir, env=board.environment(), stdin=subprocess.DEVNULL,
                    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, start_new_session=True)
                self.addCleanup(proc.kill)
                time.sleep(0.8)
                self.assertIsNone(proc.poll(), "the door should still wait for the host")
                sent = time.monotonic()
                proc.send_signal(sig)
                _, err = proc.communicate(timeout=lkp_harness.TIMEOUT)
                self.assertEqual(proc.returncode, status, err)
                self.assertLess(time.monotonic() - sent, 2.0)
                got = (board.bbs_dir / "DOOR.SYS").read_bytes()
                self.assertEqual(got.split(b"\r\n"),
                                 [l.encode() for l in rewritten(DOOR_SYS, 45)] + [b""])

    def test_sigterm_while_the_name_file_is_locked(self):
        # Eight callers, and the host holds name.dat locked: each name waits
        # up to a second. SIGTERM ends every wait and the rows at once.
        nodes = [sbbs_node(INUSE, ACT_MAIN, user=k) for k in range(1, 9)]
        names = ["Caller %d" % k for k in range(1, 9)]
        board = SynchronetBoard(os.path.join(self.tmp, "sbbs8"), nodes, names)
        fd = os.open(board.data / "user" / "name.dat", os.O_RDWR)
        self.addCleanup(os.close, fd)
        ofd_lock(fd, fcntl.F_WRLCK)
        door = self.start(board)
        time.sleep(1.0)  # into the rows, each waiting for the name file
        self.assertIsNone(door.proc.poll())
        sent = time.monotonic()
        door.proc.send_signal(signal.SIGTERM)
        self.assertExit(door, 5)
        self.assertLess(time.monotonic() - sent, 2.0)


class RelativeHostDirectory(DoorTestCase):

    def test_relative_ctrl_directory_with_door_dir(self):
        nodes = [sbbs_node(INUSE, ACT_MAIN, user=1), sbbs_node(INUSE, ACT_XTRN, user=2, aux=1)]
        board = SynchronetBoard(os.path.join(self.tmp, "rel"), nodes,
                                ["Sam Sysop", "Alice Caller"], [("LKP", "Lookabout")])
        # Relative to the directory LKHOST.CFG is in; the door then changes
        # into DoorDir, somewhere else.
        board.put(board.door_dir / "LKHOST.CFG", "Synchronet\r\n../sbbs/ctrl\r\n")
        elsewhere = board.root / "doors" / "lookabout"
        elsewhere.mkdir(parents=True)
        board.config(["BBSDir %s" % board.bbs_dir, "Node 2", "DoorDir %s" % elsewhere])
        door = self.start_at_prompt(board)
        row1 = door.row(9)[20:].rstrip()
        self.assertEqual(row1, "Sam Sysop".ljust(22) + "at main menu", door.dump())
        self.assertEqual(door.row(10)[20:].rstrip(),
                         "Alice Caller".ljust(22) + "running Lookabout")
        door.send(b"\r")
        self.assertExit(door, 0)
        # lkpcheck reads the same directory and shows the same row.
        p = subprocess.run(lkpcheck_argv([str(board.config_path)]), cwd=board.door_dir,
                           env=board.environment(), stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                           timeout=lkp_harness.TIMEOUT)
        report = p.stdout.decode("latin-1")
        self.assertIn("directory %s/../sbbs/ctrl" % board.door_dir, report)
        self.assertIn('row: "%s"' % row1, report)


if __name__ == "__main__":
    unittest.main()
