"""The drop file written back at exit stays the board's: a board user's
file rewritten by a door user in the board's group keeps its group, a
symbolic link stays and its target gets the session, a file with two names
or in a directory the door may not write is rewritten in place, a file that
went away comes back readable by the door's user alone, and no copy of it
(with the caller's password) is ever left beside it.

Run as root, the door runs as a user of its own (numbers no account uses);
run as anyone else, it runs as that user and the one case that needs two
users is skipped."""

import os
import random
import shutil
import signal
import subprocess
import time
import unittest

from lkp_harness import Door, DoorTestCase, PROMPT, dos_lines
from test_session_end import DOOR_SYS, rewritten

BOARD_USER = BOARD_GROUP = 47101
DOOR_USER = DOOR_GROUP = 47102
ROOT = os.geteuid() == 0


def as_user(argv, uid, gid, groups=()):
    """argv run as the user, when root can switch to one."""
    if not ROOT:
        return argv
    extra = ["--groups=" + ",".join(str(g) for g in groups)] if groups else ["--clear-groups"]
    return ["setpriv", "--reuid=%d" % uid, "--regid=%d" % gid] + extra + ["--"] + argv


class WriteBack(DoorTestCase):

    def make_board(self, name):
        board = self.board(name).standard()
        os.remove(board.bbs_dir / "DORINFO1.DEF")
        board.put(board.bbs_dir / "DOOR.SYS", dos_lines(DOOR_SYS))
        board.config(["BBSDir %s" % board.bbs_dir, "Node 1"])
        # The door's user must reach the board's files.
        os.chmod(self.tmp, 0o755)
        for path in [board.root] + list(board.root.rglob("*")):
            os.chmod(path, 0o755 if path.is_dir() else 0o644)
        return board

    def run_door(self, board, groups=(), kill_after=None):
        """One session: the prompt, Enter, the end. With kill_after the door
        is killed that many seconds after the Enter instead."""
        door = Door(as_user(board.argv(), DOOR_USER, DOOR_GROUP, groups), board.door_dir,
                    board.environment())
        self.addCleanup(door.kill)
        door.wait_for_text(PROMPT, row=21, col=15)
        door.send(b"\r")
        if kill_after is not None:
            time.sleep(kill_after)
            door.kill()
            return None
        self.assertExit(door, 0)
        return door

    def assertRewritten(self, path):
        self.assertEqual(path.read_bytes(), dos_lines(rewritten(DOOR_SYS, 45)))

    def assertNoCopies(self, board, expected=("DOOR.SYS", "SYSDAT2.DAT")):
        self.assertEqual(sorted(os.listdir(board.bbs_dir)), sorted(expected),
                         "a copy of the drop file was left behind")

    def test_a_board_users_file_keeps_its_group(self):
        if not ROOT:
            self.skipTest("needs root, to run the door as a door user in the board's group")
        board = self.make_board("group")
        path = board.bbs_dir / "DOOR.SYS"
        for p in (board.bbs_dir, path, board.bbs_dir / "SYSDAT2.DAT"):
            os.chown(p, BOARD_USER, BOARD_GROUP)
        os.chmod(board.bbs_dir, 0o770)
        os.chmod(path, 0o660)
        self.run_door(board, groups=[BOARD_GROUP])
        self.assertRewritten(path)
        st = path.stat()
        self.assertEqual((st.st_gid, st.st_mode & 0o7777), (BOARD_GROUP, 0o660))
        board_reads = subprocess.run(
            as_user(["sh", "-c", 'cat "$0" >/dev/null && : >>"$0"', str(path)], BOARD_USER,
                    BOARD_GROUP), stderr=subprocess.PIPE)
        self.assertEqual(board_reads.returncode, 0, board_reads.stderr)
        self.assertNoCopies(board)

    def test_a_symbolic_link_stays(self):
        board = self.make_board("symlink")
        real = board.root / "real"
        real.mkdir(mode=0o777)
        os.chmod(real, 0o777)
        shutil.move(str(board.bbs_dir / "DOOR.SYS"), str(real / "DOOR.SYS"))
        os.chmod(real / "DOOR.SYS", 0o666)
        (board.bbs_dir / "DOOR.SYS").symlink_to(real / "DOOR.SYS")
        self.run_door(board)
        self.assertTrue((board.bbs_dir / "DOOR.SYS").is_symlink())
        self.assertRewritten(real / "DOOR.SYS")
        self.assertEqual(os.listdir(real), ["DOOR.SYS"])

    def test_other_names_and_a_closed_directory_get_it_in_place(self):
        for case in ("hard link", "read-only directory"):
            with self.subTest(case):
                board = self.make_board(case.replace(" ", "_"))
                path = board.bbs_dir / "DOOR.SYS"
                os.chmod(path, 0o666)
                other = board.root / "DOOR.BAK"
                if case == "hard link":
                    os.chmod(board.bbs_dir, 0o777)
                    os.link(path, other)
                else:
                    os.chmod(board.bbs_dir, 0o555)
                    self.addCleanup(os.chmod, board.bbs_dir, 0o755)
                inode = path.stat().st_ino
                self.run_door(board)
                self.assertRewritten(path)
                self.assertEqual(path.stat().st_ino, inode)
                if case == "hard link":
                    self.assertRewritten(other)
                self.assertNoCopies(board)

    def test_a_file_made_anew_is_the_door_users_alone(self):
        board = self.make_board("anew")
        os.chmod(board.bbs_dir, 0o777)
        door = Door(as_user(board.argv(), DOOR_USER, DOOR_GROUP), board.door_dir,
                    board.environment(extra={}))
        self.addCleanup(door.kill)
        door.wait_for_text(PROMPT, row=21, col=15)
        (board.bbs_dir / "DOOR.SYS").unlink()
        door.send(b"\r")
        self.assertExit(door, 0)
        path = board.bbs_dir / "DOOR.SYS"
        self.assertRewritten(path)
        self.assertEqual(path.stat().st_mode & 0o7777, 0o600)

    def test_kills_during_the_write_back_leave_no_copy(self):
        board = self.make_board("kills")
        os.chmod(board.bbs_dir, 0o777)
        os.chmod(board.bbs_dir / "DOOR.SYS", 0o666)
        # A name like an earlier version's mkstemp copy: it cannot be told
        # from a sysop's own "DOOR.SYS.Backup", so it stays.
        leftover = board.bbs_dir / "DOOR.SYS.q7Xz2A"
        leftover.write_bytes(dos_lines(DOOR_SYS))
        if ROOT:
            os.chown(leftover, DOOR_USER, DOOR_GROUP)
        rng = random.Random(11)
        for _ in range(12):
            self.run_door(board, kill_after=rng.uniform(0, 0.004))
            got = (board.bbs_dir / "DOOR.SYS").read_bytes()
            self.assertIn(got, (dos_lines(DOOR_SYS), dos_lines(rewritten(DOOR_SYS, 45))),
                          "a torn DOOR.SYS")
        self.run_door(board)
        self.assertRewritten(board.bbs_dir / "DOOR.SYS")
        self.assertNoCopies(board, ("DOOR.SYS", "SYSDAT2.DAT", leftover.name))
        self.assertEqual(leftover.read_bytes(), dos_lines(DOOR_SYS))

    def test_a_copy_left_by_a_killed_write_back_goes_at_the_next_start(self):
        """A copy with the caller's password that a write-back killed before
        its rename left: gone once the next session has started, even when
        that session never gets to its own write-back."""
        board = self.make_board("start")
        os.chmod(board.bbs_dir, 0o777)
        os.chmod(board.bbs_dir / "DOOR.SYS", 0o666)
        leftover = board.bbs_dir / "DOOR.SYS.lkp-Ab12Cd"
        leftover.write_bytes(dos_lines(rewritten(DOOR_SYS, 45)))
        if ROOT:
            os.chown(leftover, DOOR_USER, DOOR_GROUP)
        door = Door(as_user(board.argv(), DOOR_USER, DOOR_GROUP), board.door_dir,
                    board.environment())
        self.addCleanup(door.kill)
        door.wait_for_text(PROMPT, row=21, col=15)
        self.assertFalse(leftover.exists(), "the copy outlived the next start")
        door.kill()
        self.assertNoCopies(board)

    def test_a_drop_file_locked_past_the_wait_is_logged(self):
        """Another machine's program locks the drop file while the caller is
        in the door: at the end the door waits a moment, leaves the file as
        it was and says so in one line on standard error."""
        import fcntl
        board = self.make_board("locked")
        os.chmod(board.bbs_dir, 0o777)
        path = board.bbs_dir / "DOOR.SYS"
        os.chmod(path, 0o666)
        before = path.read_bytes()
        p = subprocess.Popen(as_user(board.argv(), DOOR_USER, DOOR_GROUP), cwd=board.door_dir,
                             env=board.environment(), stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(p.kill)
        seen = b""
        while PROMPT.encode() not in seen:
            chunk = p.stdout.read1(65536)
            self.assertTrue(chunk, "the door ended before its prompt")
            seen += chunk
        with open(path, "r+b") as holder:
            fcntl.lockf(holder, fcntl.LOCK_EX)
            started = time.monotonic()
            p.stdin.close()  # the carrier goes: the door ends and writes back
            p.stdout.read()
            err = p.stderr.read()
            p.wait(timeout=20)
            took = time.monotonic() - started
        self.assertEqual(path.read_bytes(), before)
        lines = [l for l in err.decode("latin-1").splitlines() if "not rewritten" in l]
        self.assertEqual(lines, ["lkp: the drop file %s was not rewritten with the caller's "
                                 "time: another program kept it locked for more than 1 s" % path])
        self.assertLess(took, 5)
        self.assertNoCopies(board)

if __name__ == "__main__":
    unittest.main()
