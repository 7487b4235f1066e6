"""What another node's user or a careless sysop can put in the board's
files: a FIFO in the place of any file the door reads, a symbolic or hard
link as a page file, a page file of 64 GB, a full disk under MWORK. The door
neither hangs nor writes where it should not; a page that cannot be
delivered is said so on the prompt's row."""

import os
import signal
import subprocess
import time
import unittest
from pathlib import Path

from lkp_harness import Door, DoorTestCase, MESSAGE_PROMPT, PROMPT, lkp_binary

# The password hash is what must never show: "root:" alone is no sign of a
# leak, since lkpcheck says "(as root: --as USER)" to an ordinary user.
SECRET_HASH = b"$6$salt$hash"
SECRET = b"root:" + SECRET_HASH + b":19000:0:99999:7:::\n"
SCRIPT = b"#!/bin/sh\necho hello\n"
NOT_DELIVERED = "Your page to node %d could not be delivered. Press any key: "
BRIGHT_WHITE = 0x0F
BRIGHT_RED = 0x0C


def under_address_sanitizer():
    """An AddressSanitizer build reserves terabytes of address space, so it
    cannot run under an address-space limit."""
    return b"__asan_init" in Path(lkp_binary()).read_bytes()


class FifosNeverBlock(DoorTestCase):
    """A FIFO nobody writes, in the place of each file kind the door reads."""

    def test_the_door_reaches_its_prompt_and_sigterm_ends_it(self):
        kinds = {
            "callers log": lambda b: b.node_dir(2) / "NWORK" / "CALLERS.LOG",
            "user file": lambda b: b.main_dir / "MWORK" / "USERS.DAT",
            "SYSDAT1.DAT": lambda b: b.main_dir / "SYSDAT1.DAT",
            "SYSDAT2.DAT": lambda b: b.bbs_dir / "SYSDAT2.DAT",
            "own page file": lambda b: b.page_file(1),
        }
        for kind, where in kinds.items():
            with self.subTest(kind):
                board = self.board(kind.replace(" ", "_")).standard()
                board.users([("JANE CALLER", "Jane")])
                # A caller on node 1 whose alias is looked up.
                board.callers_log(board.node_dir(1), ["JANE CALLER logged on"])
                path = where(board)
                path.parent.mkdir(parents=True, exist_ok=True)
                if path.exists():
                    path.unlink()
                os.mkfifo(path)
                door = self.start(board)
                door.wait_for_text(PROMPT, row=21, col=15, timeout=3)
                door.proc.send_signal(signal.SIGTERM)
                started = time.monotonic()
                self.assertExit(door, 5, timeout=2)
                self.assertLess(time.monotonic() - started, 1.0)
                self.assertTrue(path.is_fifo())

    def test_sigterm_is_not_held_up_by_a_log_of_gigabytes(self):
        # 64 GB without a line feed (a sparse file reads as zeros): the scan
        # looks for the session's end between windows.
        board = self.board("huge_log").standard()
        log = board.node_dir(2) / "NWORK" / "CALLERS.LOG"
        log.parent.mkdir(parents=True, exist_ok=True)
        with open(log, "wb") as f:
            f.truncate(64 << 30)
        door = self.start(board)
        door.wait_for_text("Please wait - Gathering data...", timeout=3)
        time.sleep(0.2)
        door.proc.send_signal(signal.SIGTERM)
        started = time.monotonic()
        self.assertExit(door, 5, timeout=5)
        self.assertLess(time.monotonic() - started, 1.0)

    def test_the_door_gives_its_message(self):
        kinds = [
            ("LKNODES.CFG", lambda b: b.door_dir / "LKNODES.CFG", 1,
             b"You must have a LKNODES.CFG in your current directory!"),
            ("LKACTION.CFG", lambda b: b.door_dir / "LKACTION.CFG", 1,
             b"You must have a LKACTION.CFG in your current directory!"),
            ("configuration file", lambda b: b.config_path, 0,
             b"Critical Error [DoorEnv]: Unable to read door information (drop) file."),
            ("drop file", lambda b: b.bbs_dir / "DORINFO1.DEF", 0,
             b"Critical Error [DoorEnv]: Unable to read door information (drop) file."),
        ]
        for kind, where, status, message in kinds:
            with self.subTest(kind):
                board = self.board(kind.replace(" ", "_")).standard()
                path = where(board)
                path.unlink()
                os.mkfifo(path)
                got, out = board.run_plain(timeout=3)
                self.assertEqual(got, status, out)
                self.assertIn(message, out)


class PageFilesAreNeverFollowed(DoorTestCase):

    def make(self, name, page, how, target):
        board = self.board(name).standard()
        victim = board.root / "victim"
        victim.write_bytes(target)
        path = board.page_file(page)
        if how == "no MWORK directory":
            return board, victim, path
        path.parent.mkdir(parents=True, exist_ok=True)
        if how == "symlink":
            path.symlink_to(victim)
        else:
            os.link(victim, path)
        return board, victim, path

    def test_a_link_as_the_own_page_file_is_left_alone(self):
        for how in ("symlink", "hardlink"):
            with self.subTest(how):
                board, victim, path = self.make(how, 1, how, SECRET)
                door = self.start_at_prompt(board)
                self.assertBlank(door.screen, 20, title="the target's first line was shown")
                self.assertNotIn(SECRET_HASH, bytes(door.transcript))
                door.send(b"\r")
                self.assertExit(door, 0)
                self.assertEqual(victim.read_bytes(), SECRET)
                self.assertTrue(os.path.lexists(path))

    def test_a_page_to_a_link_is_not_delivered_and_the_caller_is_told(self):
        for how in ("symlink", "hardlink", "no MWORK directory"):
            with self.subTest(how):
                board, victim, path = self.make(how.replace(" ", "_"), 2, how, SCRIPT)
                door = self.start_at_prompt(board)
                door.send(b"2\r")
                door.wait_for_text(MESSAGE_PROMPT, row=22, col=15)
                door.send(b";touch /tmp/x;#\r")
                text = NOT_DELIVERED % 2
                door.wait_for_text(text, row=21, col=15)
                self.assertText(door.screen, 21, 1, " " * 14 + text + " " * (66 - len(text)),
                                title="the prompt's row holds the line alone")
                self.assertText(door.screen, 21, 15, text.rstrip(), BRIGHT_WHITE)
                door.pump(0.2)
                self.assertIsNone(door.proc.poll(), "ended before the caller read the line")
                door.send(b"x")
                self.assertExit(door, 0)
                self.assertEqual(victim.read_bytes(), SCRIPT)


class LkpCheckNamesThem(DoorTestCase):

    def test_links_and_fifos_are_problems_with_a_remedy(self):
        board = self.board().standard()
        secret = board.root / "shadow"
        secret.write_bytes(SECRET)
        page = board.page_file(2)
        page.parent.mkdir(parents=True)
        page.symlink_to(secret)
        os.mkfifo(board.bbs_dir / "DOOR.SYS")
        checker = os.environ.get("LKPCHECK") or str(Path(lkp_binary()).with_name("lkpcheck"))
        p = subprocess.run([checker, str(board.config_path)], cwd=board.door_dir,
                           env=board.environment(), stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, timeout=5)
        text = p.stdout.decode("latin-1")
        self.assertNotIn(SECRET_HASH.decode(), text)
        summary = text.split("\nSummary: ", 1)[1]
        self.assertIn("PAGE.002 is a symbolic link to \"%s\": the door neither shows nor "
                      "writes pages through it" % secret, summary)
        self.assertIn("DOOR.SYS is a FIFO, not a file: the door does not open it", summary)
        self.assertEqual(secret.read_bytes(), SECRET)


class HugePageFile(DoorTestCase):

    def test_a_64_gb_sparse_page_file(self):
        board = self.board().standard()
        path = board.page_file(1)
        page = "Bob says: hello     "
        board.put(path, page.encode() + b"\r\n\r")
        os.truncate(path, 64 << 30)
        argv = board.argv()
        if not under_address_sanitizer():
            argv = ["prlimit", "--as=%d" % (1 << 30), "--"] + argv
        door = Door(argv, board.door_dir, board.environment())
        self.addCleanup(door.kill)
        door.wait_for_text(PROMPT, row=21, col=15, timeout=5)
        self.assertText(door.screen, 20, 40 - len(page) // 2, page, BRIGHT_RED)
        door.send(b"\r")
        self.assertExit(door, 0)
        st = path.stat()
        self.assertEqual(st.st_size, (64 << 30) - len(b"Bob says: hello     \r\n"))
        self.assertLess(st.st_blocks * 512, 1 << 20, "the holes were written out")


class FullDisk(DoorTestCase):
    """MWORK on a tmpfs of 16 kB that is full: the page is not delivered, the
    file is as it was, and the caller is told."""

    def setUp(self):
        super().setUp()
        if os.geteuid() != 0:
            self.skipTest("mounting a tmpfs needs root")

    def mount_full(self, mwork):
        mwork.mkdir(parents=True)
        p = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=16k", "tmpfs", str(mwork)],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if p.returncode != 0:
            self.skipTest("mounting a tmpfs was refused")
        self.addCleanup(subprocess.run, ["umount", "-l", str(mwork)])

    def test_a_page_that_does_not_fit(self):
        board = self.board().standard()
        path = board.page_file(3)
        self.mount_full(path.parent)
        earlier = b"e" * (4096 - 20)
        path.write_bytes(earlier)
        k = 0
        while True:
            try:
                (path.parent / ("filler%d" % k)).write_bytes(b"f" * 4096)
            except OSError:
                break
            k += 1
        door = self.start_at_prompt(board)
        door.send(b"3\r")
        door.wait_for_text(MESSAGE_PROMPT, row=22, col=15)
        door.send(b"A page that needs a new block\r")
        door.wait_for_text(NOT_DELIVERED % 3, row=21, col=15)
        door.send(b"\r")
        self.assertExit(door, 0)
        self.assertEqual(path.read_bytes(), earlier)
        self.assertFalse(board.page_file(2).exists())


if __name__ == "__main__":
    unittest.main()
