"""Pages as host messages under hostile conditions: a Synchronet page is
delivered only when the node is told of it (else the caller hears so and
nothing is left behind), a full disk leaves no half message, the host's
group can use the files the door makes, and no code of the host's typed or
signed by a caller acts on the target's screen.

Where two users matter the door runs as a user of its own through setpriv
(root only; skipped otherwise)."""

import fcntl
import json
import os
import stat
import struct
import subprocess
import time
import unittest

import lkp_harness
from hosts_trees import (ACT_MAIN, ACT_XTRN, INUSE, LOC_CHAINS, LOC_MAIN, NMSG, ONLINE, WFC,
                         SynchronetBoard, WwivBoard, door32, sbbs_node, snapshot)
from lkp_harness import Door, DoorTestCase, MESSAGE_PROMPT, PROMPT
from test_write_back_access import BOARD_GROUP, BOARD_USER, DOOR_GROUP, DOOR_USER, ROOT, as_user

NOT_TOLD = "Node 1 could not be told of the message."
NOT_LEFT = "The message could not be left for node 1."
SBBS_NODES = [sbbs_node(INUSE, ACT_MAIN, user=1), sbbs_node(INUSE, ACT_XTRN, user=2)]
SBBS_NAMES = ["Sam Sysop", "Alice Caller"]
WWIV_INSTANCES = [(1, ONLINE, LOC_MAIN, 0), (2, ONLINE, LOC_CHAINS, 1)]
WWIV_HANDLES = ["SAM SYSOP", "ALICE CALLER"]


def open_to_all(board):
    """Every directory and file of the board reachable and readable by
    another user."""
    os.chmod(board.root.parent, 0o755)
    for path in [board.root] + list(board.root.rglob("*")):
        os.chmod(path, 0o755 if path.is_dir() else 0o644)


def with_umask(argv, umask):
    return ["sh", "-c", 'umask %03o && exec "$@"' % umask, "sh"] + argv


class HostMessageCase(DoorTestCase):

    def page(self, board, text, argv=None, node=b"1"):
        """Pages the node with the text; returns the door at its end or at
        the line saying the page did not go (None when it went)."""
        door = Door(argv or board.argv(), board.door_dir, board.environment())
        self.addCleanup(door.kill)
        door.wait_for_text(PROMPT, row=21, col=15)
        door.send(node + b"\r")
        door.wait_for_text(MESSAGE_PROMPT, row=22, col=15)
        door.send(text + b"\r")
        return door

    def assertNotDelivered(self, door, line):
        door.wait_for_text(line + " Press any key: ", row=21, col=15)
        door.send(b" ")
        self.assertExit(door, 0)


class SynchronetUndelivered(HostMessageCase):
    """The node shows its messages only once its NMSG bit is set: a page
    whose bit cannot be set is taken back and the caller is told."""

    def sbbs(self, name):
        board = SynchronetBoard(os.path.join(self.tmp, name), SBBS_NODES, SBBS_NAMES)
        board.put(board.message_file(1), b"earlier\r\n")
        return board

    def test_node_dab_not_writable_for_the_doors_user(self):
        board = self.sbbs("readonly")
        if ROOT:
            open_to_all(board)
            os.chmod(board.data / "msgs", 0o777)
            os.chmod(board.message_file(1), 0o666)
            argv = as_user(board.argv(), DOOR_USER, DOOR_GROUP)
        else:
            os.chmod(board.ctrl / "node.dab", 0o444)
            argv = None
        before = snapshot(board.root)
        door = self.page(board, b"Lunch at noon?", argv)
        self.assertNotDelivered(door, NOT_TOLD)
        self.assertEqual(snapshot(board.root), before)

    def test_record_held_past_the_wait(self):
        board = self.sbbs("held")
        fd = os.open(board.ctrl / "node.dab", os.O_RDWR)
        self.addCleanup(os.close, fd)
        F_OFD_SETLK = 37
        fcntl.fcntl(fd, F_OFD_SETLK, struct.pack("hhqqi", fcntl.F_WRLCK, 0, 0, 15, 0))
        before = snapshot(board.root)
        door = self.page(board, b"Hi")
        self.assertNotDelivered(door, NOT_TOLD)
        self.assertEqual(snapshot(board.root), before)
        self.assertFalse(board.node_record(1)[5] & NMSG)

    def test_lkpcheck_says_what_to_fix(self):
        board = self.sbbs("check")
        if ROOT:
            open_to_all(board)
            args = ["--as", "nobody", str(board.config_path)]
        else:
            os.chmod(board.ctrl / "node.dab", 0o444)
            os.chmod(board.message_file(1), 0o444)
            os.chmod(board.data / "msgs", 0o555)
            self.addCleanup(os.chmod, board.data / "msgs", 0o755)
            args = [str(board.config_path)]
        p = subprocess.run(lkp_harness.lkpcheck_argv(args), cwd=board.door_dir,
                           env=board.environment(), capture_output=True, timeout=30)
        report = p.stdout.decode("latin-1")
        problems = [line.strip() for line in report.split("\nSummary: ")[1].splitlines()
                    if line.strip().startswith("WARNING:")]
        for words in (("the node message directory", "is not writable for", "chmod"),
                      ("n001.msg is not writable for", "pages to node 1 fail"),
                      ("node.dab is not writable for", "every page is refused", "chgrp")):
            self.assertTrue(any(all(w in line for w in words) for line in problems),
                            "%s\n%s" % (words, report))


class SynchronetFileReplaced(HostMessageCase):

    def test_a_file_removed_while_the_door_waits_for_its_lock(self):
        # The node starts meanwhile and removes its message file, as the
        # host does: the message goes into the file the path names after.
        board = SynchronetBoard(os.path.join(self.tmp, "gone"), SBBS_NODES, SBBS_NAMES)
        board.put(board.message_file(1), b"old\r\n")
        fd = os.open(board.message_file(1), os.O_RDWR)
        self.addCleanup(os.close, fd)
        F_OFD_SETLK = 37
        fcntl.fcntl(fd, F_OFD_SETLK, struct.pack("hhqqi", fcntl.F_WRLCK, 0, 0, 0, 0))
        door = self.page(board, b"Hi")
        time.sleep(0.3)
        self.assertIsNone(door.proc.poll(), "the door should wait for the file's lock")
        os.unlink(board.message_file(1))
        fcntl.fcntl(fd, F_OFD_SETLK, struct.pack("hhqqi", fcntl.F_UNLCK, 0, 0, 0, 0))
        self.assertExit(door, 0)
        self.assertTrue(board.message_file(1).read_bytes().endswith(b"\x014Hi\x01n\r\n"))
        self.assertTrue(board.node_record(1)[5] & NMSG)


class FullDisk(HostMessageCase):
    """data/msgs on a full tmpfs of 16 kB: the node message that does not
    fit is cut back to nothing, not left half written."""

    def setUp(self):
        super().setUp()
        if not ROOT:
            self.skipTest("mounting a tmpfs needs root")

    def mount_full(self, directory):
        p = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=16k", "tmpfs", str(directory)],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if p.returncode != 0:
            self.skipTest("mounting a tmpfs was refused")
        self.addCleanup(subprocess.run, ["umount", "-l", str(directory)])

    def fill(self, directory):
        k = 0
        while True:
            try:
                (directory / ("filler%d" % k)).write_bytes(b"f" * 4096)
            except OSError:
                return
            k += 1

    def test_synchronet_message_that_does_not_fit(self):
        board = SynchronetBoard(os.path.join(self.tmp, "sbbs"), SBBS_NODES, SBBS_NAMES)
        self.mount_full(board.data / "msgs")
        earlier = b"e" * (4096 - 20)
        board.message_file(1).write_bytes(earlier)
        self.fill(board.data / "msgs")
        door = self.page(board, b"A message that needs a new block")
        self.assertNotDelivered(door, NOT_LEFT)
        self.assertEqual(board.message_file(1).read_bytes(), earlier)
        self.assertFalse(board.node_record(1)[5] & NMSG)

    def test_wwiv_message_appears_whole_or_not_at_all(self):
        board = WwivBoard(os.path.join(self.tmp, "wwiv"), WWIV_INSTANCES, WWIV_HANDLES)
        self.mount_full(board.scratch(1))
        self.fill(board.scratch(1))
        before = sorted(os.listdir(board.scratch(1)))
        door = self.page(board, b"x" * 50)
        self.assertNotDelivered(door, "The message could not be left for instance 1.")
        self.assertEqual(sorted(os.listdir(board.scratch(1))), before)


class HostGroupAccess(HostMessageCase):
    """The door's user and the host's are two users in the board's group,
    the message directory setgid and group-writable: whatever the door's
    umask, the host can use the file the door made."""

    def setUp(self):
        super().setUp()
        if not ROOT:
            self.skipTest("needs root, to run the door and the host as two users")

    def give_to_board(self, directory):
        os.chown(directory, BOARD_USER, BOARD_GROUP)
        os.chmod(directory, 0o2770)

    def door_argv(self, board, umask):
        return with_umask(as_user(board.argv(), DOOR_USER, DOOR_GROUP, groups=[BOARD_GROUP]),
                          umask)

    def assertHostCan(self, path, command, group=BOARD_GROUP):
        st = path.stat()
        self.assertEqual((st.st_gid, stat.S_IMODE(st.st_mode)), (group, 0o660), path)
        p = subprocess.run(as_user(["sh", "-c", command, "sh", str(path)], BOARD_USER,
                                   BOARD_GROUP), stderr=subprocess.PIPE)
        self.assertEqual(p.returncode, 0, p.stderr)

    def test_synchronet_node_message(self):
        board = SynchronetBoard(os.path.join(self.tmp, "sbbs"), SBBS_NODES, SBBS_NAMES)
        open_to_all(board)
        self.give_to_board(board.data / "msgs")
        os.chown(board.ctrl / "node.dab", BOARD_USER, BOARD_GROUP)
        os.chmod(board.ctrl / "node.dab", 0o660)
        door = self.page(board, b"Hi", self.door_argv(board, 0o022))
        self.assertExit(door, 0)
        self.assertTrue(board.node_record(1)[5] & NMSG)
        # The host appends its own messages to the file, as its putnmsg() does.
        self.assertHostCan(board.message_file(1), 'printf more >>"$1"')

    def test_wwiv_instance_message(self):
        board = WwivBoard(os.path.join(self.tmp, "wwiv"), WWIV_INSTANCES, WWIV_HANDLES)
        open_to_all(board)
        self.give_to_board(board.scratch(1))
        door = self.page(board, b"Hi", self.door_argv(board, 0o077))
        self.assertExit(door, 0)
        # The host reads and deletes it.
        self.assertHostCan(board.scratch(1) / "msg0.json", 'cat "$1" >/dev/null && rm "$1"')

    def test_dos_page_file(self):
        board = self.board("dos").standard()
        open_to_all(board)
        mwork = board.page_file(3).parent
        mwork.mkdir(exist_ok=True)
        self.give_to_board(mwork)
        door = self.page(board, b"Hi", self.door_argv(board, 0o022), node=b"3")
        self.assertExit(door, 0)
        # The other node's door takes the page and removes the file.
        self.assertHostCan(board.page_file(3), 'cat "$1" >/dev/null && : >"$1"')


class HostCodes(HostMessageCase):
    """Nothing a caller types or signs acts on the target's screen: each
    host's codes are made plain, the text still reads as typed."""

    def wwiv_message(self, board):
        names = os.listdir(board.scratch(1))
        self.assertEqual(names, ["msg0.json"])
        return json.loads((board.scratch(1) / "msg0.json").read_bytes().decode("latin-1"))

    def test_wwiv_pipe_codes_typed(self):
        board = WwivBoard(os.path.join(self.tmp, "typed"), WWIV_INSTANCES, WWIV_HANDLES)
        door = self.page(board, b"|[2J|#1|12|@n")
        self.assertExit(door, 0)
        self.assertEqual(self.wwiv_message(board)["message"],
                         "Alice Caller says: \xb3[2J\xb3#1\xb312\xb3@n")

    def test_wwiv_drop_file_alias_when_the_senders_instance_is_offline(self):
        instances = [(1, ONLINE, LOC_MAIN, 0), (0, 0, 0, 0)]
        board = WwivBoard(os.path.join(self.tmp, "alias"), instances, WWIV_HANDLES,
                          door32_form=door32(2, "WWIV 5.9", 2700, alias="Ann\x1b[5m\x031|#2Lee"))
        door = self.page(board, b"hi")
        self.assertExit(door, 0)
        self.assertEqual(self.wwiv_message(board)["message"], "Ann[5m\xb3#2Lee says: hi")

    def test_synchronet_at_codes_and_a_signed_escape(self):
        nodes = [sbbs_node(INUSE, ACT_MAIN, user=1), sbbs_node(WFC)]  # no record of ours
        board = SynchronetBoard(os.path.join(self.tmp, "sbbs"), nodes, SBBS_NAMES)
        board.put(board.bbs_dir / "DOOR32.SYS", lkp_harness.dos_lines(
            door32(2, "Synchronet 3.22", 45, alias="Ann\x1b[2J\x01lLee")))
        door = self.page(board, b"@CLEAR@ hi @SYSOP@")
        self.assertExit(door, 0)
        self.assertEqual(
            board.message_file(1).read_bytes(),
            b"\x07\x01_\x01w\x01hNode  2: \x01UAnn[2JLee\x01u sent you a message:\r\n"
            b"\x01w\x01h\x014@\x01+\x01-CLEAR@ hi @\x01+\x01-SYSOP@\x01n\r\n")


class C1Controls(DoorTestCase):
    """0x80 to 0x9F: letters in the door's CP437 (kept on the screen), but
    controls where a text is known to be Unicode (a JSON escape) and in
    lkpcheck's report, which a Linux terminal shows."""

    def test_a_json_escape_of_csi_is_shown_as_a_question_mark(self):
        board = WwivBoard(os.path.join(self.tmp, "wwiv"), WWIV_INSTANCES,
                          ["SAM SYSOP", "REN\x82"], chains=["Door\u009b2J"])
        door = self.start_at_prompt(board)
        # (The test terminal takes 0x82 for a C1 control: the bytes are looked at.)
        self.assertIn(b"Ren\x82" + b" " * 18 + b"Chains: Door: Door?2J\x1b[", door.transcript)
        door.send(b"\r")
        self.assertExit(door, 0)

    def test_lkpcheck_escapes_c1_bytes(self):
        board = SynchronetBoard(os.path.join(self.tmp, "sbbs"), SBBS_NODES,
                                ["Sam\x9b2J", "Ren\x82"])
        p = subprocess.run(lkp_harness.lkpcheck_argv([str(board.config_path)]),
                           cwd=board.door_dir, env=board.environment(), capture_output=True,
                           timeout=30)
        self.assertNotIn(b"\x9b", p.stdout)
        self.assertIn(b'user 1 "Sam\\x9B2J"', p.stdout)
        self.assertIn(b'user 2 "Ren\\x82"', p.stdout)


if __name__ == "__main__":
    unittest.main()
