"""What the door falls back on or leaves undone while the session goes on is
said on standard error (the board's log) in one line each: another call's
EXITINFO.BBS, a DOOR32.SYS handle that is no socket, a page file refused for
its links, a host's node record that could not be read."""

import os
import struct
import subprocess
import time
import unittest

import lkp_harness
from hosts_trees import INUSE, SynchronetBoard, sbbs_node
from lkp_harness import DoorTestCase, dos_lines


def exit_info(name, security=77):
    """A 476-byte EXITINFO.BBS naming the caller at 241."""
    record = bytearray(476)
    text = name.encode("latin-1")
    record[241] = len(text)
    record[242:242 + len(text)] = text
    struct.pack_into("<H", record, 373, security)
    return bytes(record)


def door32(comm_type, handle):
    return dos_lines([str(comm_type), str(handle), "38400", "Some BBS 1.0", "17", "Jane Caller",
                      "jane", "50", "45", "1", "1"])


class FallbackNotices(DoorTestCase):

    def run_door(self, board, args=None, stdin=b""):
        """(status, stdout, the lines of standard error)."""
        p = subprocess.run(board.argv(args), cwd=board.door_dir, env=board.environment(),
                           input=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           timeout=lkp_harness.TIMEOUT)
        return p.returncode, p.stdout, p.stderr.decode("latin-1").splitlines()

    def assertOneLine(self, lines, *parts):
        matching = [line for line in lines if all(part in line for part in parts)]
        self.assertEqual(len(matching), 1, "%s in\n%s" % (parts, "\n".join(lines)))
        self.assertTrue(matching[0].startswith("lkp: "), matching[0])
        return matching[0]

    def test_an_earlier_calls_or_another_callers_exitinfo_is_left_alone(self):
        hour_ago = time.time() - 3600
        cases = [
            ("older", "JANE CALLER", hour_ago,
             ["seconds older than the drop file, so an earlier call's"]),
            ("other", "BOB RAY", None,
             ["is for BOB RAY, the drop file for Jane Caller, so another caller's"]),
        ]
        for name, caller, stamp, parts in cases:
            with self.subTest(name):
                board = self.board(name).standard()
                path = board.put(board.bbs_dir / "EXITINFO.BBS", exit_info(caller))
                if stamp:
                    os.utime(path, (stamp, stamp))
                before = (path.read_bytes(), path.stat().st_mtime_ns)
                status, _, errors = self.run_door(board)
                line = self.assertOneLine(errors, "EXITINFO.BBS at", *parts)
                self.assertIn("left unread and untouched, the drop file alone is used", line)
                self.assertEqual((path.read_bytes(), path.stat().st_mtime_ns), before)
        # This call's record is taken, and nothing is said.
        board = self.board("ours").standard()
        path = board.put(board.bbs_dir / "EXITINFO.BBS", exit_info("JANE CALLER"))
        _, _, errors = self.run_door(board)
        self.assertEqual([line for line in errors if "EXITINFO" in line], [])
        self.assertNotEqual(path.read_bytes(), exit_info("JANE CALLER"))  # written back

    def test_a_door32_handle_that_is_no_socket(self):
        board = self.board().standard()
        (board.bbs_dir / "DORINFO1.DEF").unlink()
        board.put(board.bbs_dir / "DOOR32.SYS", door32(2, 999))
        status, out, errors = self.run_door(board)
        line = self.assertOneLine(errors, "DOOR32.SYS gives telnet socket handle 999, which is "
                                  "no open socket: the caller's terminal (standard input and "
                                  "output) is used")
        # Said on the line the door falls back on too.
        self.assertIn(line.encode("latin-1"), out)
        # A local comm type names no socket: nothing to say.
        board.put(board.bbs_dir / "DOOR32.SYS", door32(0, 0))
        _, _, errors = self.run_door(board)
        self.assertEqual([line for line in errors if "DOOR32" in line], [])

    def test_a_page_file_with_two_names_is_refused_and_said(self):
        board = self.board().standard()
        mwork = board.page_file(1).parent
        mwork.mkdir()
        own = board.put(board.page_file(1), b"Bob says: hello     \r\n\r")
        os.link(own, board.root / "elsewhere.001")
        target = board.put(board.page_file(2), b"")
        os.link(target, board.root / "elsewhere.002")
        status, _, errors = self.run_door(board, stdin=b"2\rHi there\r")
        self.assertOneLine(errors, "page file %s has 2 names (hard links), so it is refused: "
                           "no page for this node is shown or removed" % own)
        self.assertOneLine(errors, "page file %s has 2 names (hard links), so it is refused: "
                           "the page to node 2 was not written" % target)
        self.assertEqual(own.read_bytes(), b"Bob says: hello     \r\n\r")
        self.assertEqual(target.read_bytes(), b"")

    def test_a_host_node_record_that_cannot_be_read(self):
        damaged = sbbs_node(99)  # no status Synchronet has
        board = SynchronetBoard(os.path.join(self.tmp, "sbbs"),
                                [sbbs_node(INUSE, user=1), sbbs_node(INUSE, user=2), damaged],
                                ["Sam Sysop", "Alice Caller"])
        status, _, errors = self.run_door(board, stdin=b"3\r")
        self.assertOneLine(errors, "node 3's record in %s could not be read: its row is left "
                           "blank and it cannot be paged" % (board.ctrl / "node.dab"))
        self.assertEqual([line for line in errors if "node 1's" in line or "node 2's" in line], [])


if __name__ == "__main__":
    unittest.main()
