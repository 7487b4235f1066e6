"""lkp --connect: a host that runs the door with a socket server of its own
(ENiGMA's io: socket) waits for the door to connect back to 127.0.0.1; that
connection is the caller's line. A refused or dropped connection is a lost
carrier."""

import os
import socket
import subprocess
import unittest

import lkp_harness
from lkp_harness import DoorTestCase, HEADING, MESSAGE_PROMPT, PROMPT, Door, dos_lines

IAC = 0xFF


class ConnectedDoor(Door):
    """lkp started with --connect to our listener; its own standard input and
    output go nowhere, so the caller's screen is what came over the
    connection."""

    def __init__(self, argv, cwd, env, listener):
        self.proc = subprocess.Popen(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     start_new_session=True)
        listener.settimeout(lkp_harness.TIMEOUT)
        self.sock, _ = listener.accept()
        self.master = self.sock.fileno()
        self.screen, self.stream = lkp_harness.new_screen()
        self.screen.write_process_input = self._answer
        self.transcript = bytearray()
        self.eof = False

    def close(self):
        if self.master is not None:
            self.sock.close()
            self.master = None


def enigma_door32(node=1):
    """DOOR32.SYS as ENiGMA writes it for a socket door: telnet, handle -1."""
    return dos_lines(["2", "-1", "38400", "ENiGMA 1/2 v0.0.14", "1", "Jane Sysop", "jane",
                      "50", "45", "1", str(node)])


class Connect(DoorTestCase):

    def connect_board(self, name="board"):
        board = self.board(name).standard(node_count=3)
        (board.bbs_dir / "DORINFO1.DEF").unlink()
        board.put(board.bbs_dir / "DOOR32.SYS", enigma_door32())
        board.page_file(1).parent.mkdir()
        return board

    def listener(self):
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.addCleanup(listener.close)
        listener.bind(("127.0.0.1", 0))
        listener.listen(1)
        return listener, listener.getsockname()[1]

    def start_connected(self, board, target, listener):
        argv = board.argv(["--connect", target, str(board.config_path)])
        door = ConnectedDoor(argv, board.door_dir, board.environment(), listener)
        self.addCleanup(door.kill)
        return door

    def test_session_over_the_connection(self):
        for i, form in enumerate(("%d", "127.0.0.1:%d", "localhost:%d")):
            with self.subTest(form):
                board = self.connect_board("board%d" % i)
                listener, port = self.listener()
                door = self.start_connected(board, form % port, listener)
                door.wait_for_text(PROMPT, row=21, col=15)
                self.assertEqual(door.row(3).strip(), HEADING)
                # The host speaks telnet with the caller; the door does not.
                self.assertNotIn(IAC, door.transcript)
                door.send(b"2\r")
                door.wait_for_text(MESSAGE_PROMPT, row=22, col=15)
                door.send(b"Over the line\r")
                self.assertExit(door, 0)
                self.assertEqual(board.page_file(2).read_bytes(),
                                 b"jane says: Over the line     \r\n\r")

    def test_a_refused_connection_is_a_lost_carrier(self):
        board = self.connect_board()
        listener, port = self.listener()
        listener.close()  # nobody listens there now
        p = subprocess.run(board.argv(["--connect", str(port), str(board.config_path)]),
                           cwd=board.door_dir, env=board.environment(),
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE, timeout=lkp_harness.TIMEOUT)
        self.assertEqual(p.returncode, 1)
        self.assertEqual(p.stderr, b"lkp: no connection to %d (--connect): the caller's line "
                                   b"is lost\n" % port)

    def test_a_dropped_connection_is_a_lost_carrier(self):
        board = self.connect_board()
        listener, port = self.listener()
        door = self.start_connected(board, str(port), listener)
        door.wait_for_text(PROMPT, row=21, col=15)
        door.close()
        self.assertEqual(door.proc.wait(timeout=lkp_harness.TIMEOUT), 1)


if __name__ == "__main__":
    unittest.main()
