"""Hosts that hand the caller over as a telnet socket named in DOOR32.SYS, and
the DOOR.SYS line 1 a widely used host writes without its colon."""

import os
import socket
import subprocess
import unittest

import lkp_harness
from lkp_harness import DoorTestCase, HEADING, MESSAGE_PROMPT, PROMPT, Door

IAC, DONT, DO, WONT, WILL, SB, SE = 255, 254, 253, 252, 251, 250, 240
DIGIT_COL = 15 + len(PROMPT)
TEXT_COL = 15 + len(MESSAGE_PROMPT)


class SocketDoor(Door):
    """lkp with its caller on our end of a socket pair; its own standard input
    and output go nowhere, so everything the caller sees came over the socket."""

    def __init__(self, argv, cwd, env, handle_fd, ours):
        self.proc = subprocess.Popen(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     pass_fds=(handle_fd,), start_new_session=True)
        self.sock = ours
        self.master = ours.fileno()
        self.screen, self.stream = lkp_harness.new_screen()
        self.screen.write_process_input = self._answer
        self.transcript = bytearray()
        self.eof = False

    def close(self):
        if self.master is not None:
            self.sock.close()
            self.master = None


def door32(comm_type, handle, node=2, emulation=1, name="JOHN SMITH", handle_name="DarkStar"):
    return [str(comm_type), str(handle), "115200", "Mystic BBS 1.12 A48", "17", name,
            handle_name, "50", "45", str(emulation), str(node)]


class Door32Socket(DoorTestCase):

    def socket_board(self, lines_for):
        board = self.board()
        board.standard(node_count=3)
        os.remove(board.bbs_dir / "DORINFO1.DEF")
        (board.node_dir(1) / "MWORK").mkdir()
        ours, theirs = socket.socketpair()
        self.addCleanup(ours.close)
        self.addCleanup(theirs.close)
        os.set_inheritable(theirs.fileno(), True)
        board.put(board.bbs_dir / "door32.sys", lkp_harness.dos_lines(lines_for(theirs.fileno())))
        door = SocketDoor(board.argv(), board.door_dir, board.environment(), theirs.fileno(), ours)
        self.addCleanup(door.kill)
        theirs.close()  # only the door holds its end now
        return board, door

    def test_session_over_the_socket_with_telnet_negotiation(self):
        board, door = self.socket_board(lambda fd: door32(2, fd))
        door.wait_for_text(PROMPT, row=21, col=15)
        self.assertEqual(door.row(3).strip(), HEADING)
        # The host's negotiation arrives first, then a subnegotiation in the
        # middle of typing: none of it may count as keys.
        door.send(bytes([IAC, WILL, 1, IAC, DO, 3, IAC, DONT, 34]))
        door.send(b"2")
        door.wait_for_text("2", row=21, col=DIGIT_COL)
        door.send(b"\r")
        door.wait_for_text(MESSAGE_PROMPT, row=22, col=15)
        door.send(b"Hi" + bytes([IAC, SB, 24, 0]) + b"xterm" + bytes([IAC, SE]) + b" there")
        door.send(bytes([IAC, IAC]))  # a literal 0xFF is outside the message's range
        door.wait_for_text("Hi there", row=22, col=TEXT_COL)
        self.assertEqual(door.text_at(22, TEXT_COL, 12), "Hi there    ")
        door.send(b"\r\0")
        self.assertExit(door, 0)
        page = (board.node_dir(1) / "MWORK" / "PAGE.002").read_bytes()
        self.assertEqual(page, b"DarkStar says: Hi there     \r\n\r")  # line 7 signs

    def test_character_mode_is_asked_for_once_at_start(self):
        board, door = self.socket_board(lambda fd: door32(2, fd))
        door.wait_for_text(PROMPT, row=21, col=15)
        character_mode = bytes([IAC, WILL, 1, IAC, WILL, 3, IAC, DO, 3])
        self.assertTrue(door.transcript.startswith(character_mode), bytes(door.transcript[:40]))
        self.assertEqual(door.transcript.count(bytes([IAC, WILL, 1])), 1)
        self.assertEqual(door.transcript.count(bytes([IAC, DO, 3])), 1)
        # A client's answers, one of them split, reach no input: the digit
        # and the message arrive alone.
        door.send(bytes([IAC, DO, 1, IAC, DO]))
        door.send(bytes([3, IAC, WILL, 3]) + b"3")
        door.wait_for_text("3", row=21, col=DIGIT_COL)
        self.assertEqual(door.text_at(21, DIGIT_COL, 3), "3  ")
        door.send(b"\r")
        door.wait_for_text(MESSAGE_PROMPT, row=22, col=15)
        door.send(b"ok" + bytes([IAC, WONT, 1]) + b"\r")
        self.assertExit(door, 0)
        self.assertEqual((board.node_dir(1) / "MWORK" / "PAGE.003").read_bytes(),
                         b"DarkStar says: ok     \r\n\r")
        # Nothing more was negotiated after the start.
        self.assertEqual(door.transcript.count(bytes([IAC, WILL, 1])), 1)

    def test_end_of_the_connection_is_a_lost_carrier(self):
        board, door = self.socket_board(lambda fd: door32(2, fd))
        door.wait_for_text(PROMPT, row=21, col=15)
        door.close()
        self.assertEqual(door.proc.wait(timeout=5), 1)

    def test_ascii_caller_is_refused_over_the_socket(self):
        board, door = self.socket_board(lambda fd: door32(2, fd, emulation=0))
        door.wait_for_text("Sorry!")
        door.send(b" ")
        self.assertExit(door, 1)


class Door32Fallback(DoorTestCase):

    def test_invalid_or_closed_handle_falls_back_to_the_terminal(self):
        for handle in ("999", "-1", "0x"):
            with self.subTest(handle=handle):
                board = self.board("b" + handle.replace("-", "m")).standard(node_count=3)
                os.remove(board.bbs_dir / "DORINFO1.DEF")
                board.put(board.bbs_dir / "DOOR32.SYS",
                          lkp_harness.dos_lines(door32(2, handle)))
                door = self.start(board)
                door.wait_for_text(PROMPT, row=21, col=15)
                door.send(b"\r")
                self.assertExit(door, 0)
                # A terminal is no telnet connection: nothing is negotiated.
                self.assertNotIn(IAC, door.transcript)


class DoorSysWithoutColon(DoorTestCase):

    def test_com1_is_the_standard_form(self):
        board = self.board().standard(node_count=3)
        os.remove(board.bbs_dir / "DORINFO1.DEF")
        lines = ["COM1", "38400", "8", "1", "38400", "Y", "Y", "Y", "Y", "JOHN SMITH",
                 "Springfield", "555-1234", "555-9876", "SECRET", "100", "42", "03/14/96",
                 "2700", "45", "GR", "24", "N", "1,2,3", "2", "12/31/99", "17", "Y", "5",
                 "12", "250", "999999"]
        board.put(board.bbs_dir / "DOOR.SYS", lkp_harness.dos_lines(lines))
        door = self.start(board)
        # The short form would have taken "COM1" for the caller and refused
        # him for lacking ANSI; the standard form gives the frame.
        door.wait_for_text(PROMPT, row=21, col=15)
        door.send(b"\r")
        self.assertExit(door, 0)
        written = (board.bbs_dir / "DOOR.SYS").read_bytes().split(b"\r\n")
        self.assertEqual(len(written), 32, written)  # 31 lines and what follows the last
        self.assertEqual(written[0], b"COM1:")
        self.assertEqual(written[9], b"JOHN SMITH")
        self.assertEqual(written[13], b"SECRET")


if __name__ == "__main__":
    unittest.main()
