"""The telnet door server of examples/telnet: its command run the way
systemd's Accept=yes socket (or inetd) runs it, with the accepted connection
as standard input and output, and a telnet caller on the other end. Each
caller gets the first free node, sees the board and can page; a caller
beyond the free nodes is told so; the node's row goes when the caller does."""

import os
import shlex
import socket
import subprocess
import unittest
from pathlib import Path

import lkp_harness
from lkp_harness import (REPO, DoorTestCase, Door, MESSAGE_PROMPT, PROMPT, lkp_binary,
                         lkpcheck_argv)

RECIPE = REPO / "examples" / "telnet"
IAC, SB, SE = 255, 250, 240
CHARACTER_MODE = bytes([IAC, 251, 1, IAC, 251, 3, IAC, 253, 3])
SYSTEM = "Telnet Test BBS"


def unit_settings(path):
    """key=value lines of a systemd unit or an xinetd service, in order."""
    settings = []
    for line in path.read_text().splitlines():
        line = line.strip()
        if line and not line.startswith(("#", ";", "[")) and "=" in line:
            key, value = line.split("=", 1)
            settings.append((key.strip(), value.strip()))
    return settings


def without_telnet(data, pending):
    """The bytes a telnet client shows: commands (IAC ...) taken out. pending
    holds a command cut at the end of the previous read."""
    data = bytes(pending) + data
    pending.clear()
    out, i = bytearray(), 0
    while i < len(data):
        b = data[i]
        if b != IAC:
            out.append(b)
            i += 1
            continue
        if i + 1 >= len(data):
            pending += data[i:]
            break
        op = data[i + 1]
        if op == IAC:
            out.append(IAC)
            i += 2
        elif op == SB:
            end = data.find(bytes([IAC, SE]), i)
            if end < 0:
                pending += data[i:]
                break
            i = end + 2
        elif op >= 251:
            if i + 2 >= len(data):
                pending += data[i:]
                break
            i += 3
        else:
            i += 2
    return bytes(out)


class TelnetCaller(Door):
    """A telnet client connected to the server; the process is the recipe's
    command the server started for this connection."""

    def __init__(self, proc, sock):
        self.proc = proc
        self.sock = sock
        self.master = sock.fileno()
        self.screen, stream = lkp_harness.new_screen()
        self.stream = FilteringStream(stream)
        self.screen.write_process_input = self._answer
        self.transcript = bytearray()  # what came over the wire, commands included
        self.eof = False

    def close(self):
        if self.master is not None:
            self.sock.close()
            self.master = None


class FilteringStream:
    """A pyte stream fed what a telnet client would show."""

    def __init__(self, stream):
        self.stream = stream
        self.pending = bytearray()

    def feed(self, data):
        self.stream.feed(without_telnet(data, self.pending))


class TelnetServer(DoorTestCase):

    def setUp(self):
        super().setUp()
        service = unit_settings(RECIPE / "lookabout-telnet@.service")
        socket_unit = dict(unit_settings(RECIPE / "lookabout-telnet.socket"))
        xinetd = dict(unit_settings(RECIPE / "lookabout-telnet.xinetd"))
        # The recipes agree: one connection a process, on its standard
        # input and output, the same command and the same settings.
        self.assertEqual(socket_unit.get("Accept"), "yes")
        self.assertEqual(dict(service).get("StandardInput"), "socket")
        self.assertEqual(dict(service).get("StandardOutput"), "socket")
        self.assertEqual(xinetd.get("wait"), "no")
        command = shlex.split(dict(service)["ExecStart"])
        self.assertEqual(command, [xinetd["server"]])
        self.assertEqual(Path(command[0]).name, "lookabout-telnet")
        self.unit_env = dict(v.split("=", 1) for k, v in service if k == "Environment")
        xinetd_env = dict(v.split("=", 1) for v in xinetd["env"].split())
        self.assertEqual(self.unit_env, xinetd_env)
        self.command = [str(RECIPE / "lookabout-telnet")]

        root = Path(self.tmp)
        self.board = root / "board"
        status = subprocess.run(lkpcheck_argv(["--init-board", str(self.board), "4"]),
                                stdout=subprocess.DEVNULL, timeout=10).returncode
        self.assertEqual(status, 0)
        self.door_dir = root / "door"
        self.door_dir.mkdir()
        (self.door_dir / "LKNODES.CFG").write_text(
            "".join("%s/node%d\n" % (self.board, k) for k in range(1, 5)))
        (self.door_dir / "LKACTION.CFG").write_bytes(
            (REPO / "examples" / "samples" / "LKACTION.CFG").read_bytes())
        (self.door_dir / "LKP.CFG").write_text("BBSDir %s\nSystemName %s\n" % (self.board, SYSTEM))
        self.callers_log(1).write_bytes(b"Alice Adams logged on\r\nEntered door\r\n")
        self.temp = root / "temp"
        self.temp.mkdir()

        self.server = socket.create_server(("127.0.0.1", 0))
        self.addCleanup(self.server.close)

    def callers_log(self, node):
        return self.board / ("node%d" % node) / "NWORK" / "CALLERS.LOG"

    def call(self, nodes):
        """Connect as a caller; the server starts the command for the
        connection as the unit does, and keeps none of it itself."""
        client = socket.create_connection(self.server.getsockname(), timeout=5)
        connection, _ = self.server.accept()
        env = dict(self.unit_env, PATH="/usr/bin:/bin", TMPDIR=str(self.temp), LKP=lkp_binary(),
                   LKP_DOOR_DIR=str(self.door_dir), LKP_BOARD=str(self.board), LKP_NODES=nodes)
        errors = open(os.path.join(self.tmp, "stderr-%d" % connection.fileno()), "wb")
        self.addCleanup(errors.close)
        with connection:
            proc = subprocess.Popen(self.command, stdin=connection, stdout=connection,
                                    stderr=errors, env=env, cwd="/", start_new_session=True)
        caller = TelnetCaller(proc, client)
        self.addCleanup(caller.kill)
        return caller

    def assertRow(self, caller, node, text):
        self.assertEqual(caller.row(8 + node)[10:52].rstrip(), "%-10d%s" % (node, text),
                         caller.dump())

    def test_each_caller_gets_a_free_node_and_can_page(self):
        first = self.call("3 4")
        first.wait_for_text(PROMPT, row=21, col=15)
        self.assertTrue(first.transcript.startswith(CHARACTER_MODE), bytes(first.transcript[:20]))
        self.assertFrame(first.screen, 4, SYSTEM)
        self.assertRow(first, 1, "Alice Adams           In a door")
        self.assertRow(first, 3, "Guest 3               In a door")

        second = self.call("3 4")
        second.wait_for_text(PROMPT, row=21, col=15)
        self.assertRow(second, 3, "Guest 3               In a door")
        self.assertRow(second, 4, "Guest 4               In a door")

        third = self.call("3 4")
        third.wait_for_text("Every node of this door is in use; please call again later.")
        self.assertExit(third, 1)

        second.send(b"1\r")
        second.wait_for_text(MESSAGE_PROMPT, row=22, col=15)
        second.send(b"Hi from telnet\r")
        self.assertExit(second, 0)
        self.assertEqual((self.board / "node1" / "MWORK" / "PAGE.001").read_bytes(),
                         b"Guest 4 says: Hi from telnet     \r\n\r")
        self.assertFalse(self.callers_log(4).exists(), "node 4's row stays after the caller")
        self.assertTrue(self.callers_log(3).exists())

        first.send(b"\r")
        self.assertExit(first, 0)
        self.assertFalse(self.callers_log(3).exists())
        self.assertEqual(list(self.temp.iterdir()), [], "a drop file was left behind")
        self.assertEqual(self.callers_log(1).read_bytes(),
                         b"Alice Adams logged on\r\nEntered door\r\n")

    def test_a_caller_who_hangs_up_is_a_lost_carrier_and_frees_the_node(self):
        caller = self.call("3")
        caller.wait_for_text(PROMPT, row=21, col=15)
        caller.close()
        self.assertEqual(caller.proc.wait(timeout=5), 1)
        self.assertFalse(self.callers_log(3).exists())
        again = self.call("3")
        again.wait_for_text(PROMPT, row=21, col=15)
        self.assertRow(again, 3, "Guest 3               In a door")
        again.send(b"\r")
        self.assertExit(again, 0)


if __name__ == "__main__":
    unittest.main()
