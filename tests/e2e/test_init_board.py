"""lkpcheck --init-board for a host that writes none of the board's files,
and a board set up the way the README says: the host's log-on lines in each
node's callers log, one configuration for every node, the drop file named on
the command line. Two callers see each other and page each other."""

import os
import shutil
import subprocess
import unittest
from pathlib import Path

from lkp_harness import (REPO, DoorTestCase, MESSAGE_PROMPT, PROMPT, WAITING_FOR_CALL, Door,
                         dos_lines, lkpcheck_argv)


def door32(name, alias, node):
    return dos_lines(["0", "0", "38400", "Some BBS 1.0", "17", name, alias, "50", "45", "1",
                      str(node)])


class InitBoard(DoorTestCase):

    def init(self, *args, cwd=None):
        p = subprocess.run(lkpcheck_argv(["--init-board"] + [str(a) for a in args]),
                           cwd=cwd or self.tmp, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           timeout=30)
        return p.returncode, p.stdout.decode("latin-1"), p.stderr.decode("latin-1")

    def test_writes_the_board_files_and_says_so(self):
        main = Path(self.tmp) / "srv" / "board"
        status, out, _ = self.init(main, 3)
        self.assertEqual(status, 0, out)
        sysdat2 = (main / "SYSDAT2.DAT").read_bytes()
        self.assertEqual(sysdat2, (str(main) + "/").encode().ljust(81, b"\0"))
        sysdat1 = (main / "SYSDAT1.DAT").read_bytes()
        self.assertEqual(len(sysdat1), 256)
        self.assertEqual(sysdat1[95:97], b"\x03\x00")
        self.assertEqual(sysdat1.count(0), 255)
        for k in (1, 2, 3):
            self.assertTrue((main / ("node%d" % k) / "NWORK").is_dir())
        self.assertTrue((main / "node1" / "MWORK").is_dir())
        self.assertFalse((main / "node4").exists())
        for line in ("wrote %s/SYSDAT2.DAT" % main, "wrote %s/SYSDAT1.DAT" % main,
                     "made %s/node1/MWORK/" % main, "BBSDir %s\n" % main):
            self.assertIn(line, out)

    def test_never_overwrites(self):
        main = Path(self.tmp) / "board"
        cases = [
            ("its own files", "SYSDAT2.DAT"),
            ("a node count in lower case", "sysdat1.dat"),
        ]
        for name, existing in cases:
            with self.subTest(name):
                shutil.rmtree(main, ignore_errors=True)
                main.mkdir()
                (main / existing).write_bytes(b"the board's own")
                status, out, _ = self.init(main, 2)
                self.assertEqual(status, 1, out)
                self.assertTrue(out.startswith("Nothing written: "), out)
                self.assertIn(existing, out)
                self.assertEqual(sorted(p.name for p in main.iterdir()), [existing])
                self.assertEqual((main / existing).read_bytes(), b"the board's own")

    def test_something_in_the_way_leaves_nothing_made(self):
        # Every name is checked before anything is written: a file where a
        # node directory goes stops the run with nothing half made.
        main = Path(self.tmp) / "board"
        cases = [("node3", ["node3"]), ("node1/NWORK", ["node1"]), ("node1/MWORK", ["node1"])]
        for blocker, left in cases:
            with self.subTest(blocker):
                shutil.rmtree(main, ignore_errors=True)
                (main / blocker).parent.mkdir(parents=True, exist_ok=True)
                (main / blocker).write_bytes(b"in the way")
                status, out, _ = self.init(main, 4)
                self.assertEqual(status, 1, out)
                self.assertTrue(out.startswith("Nothing written: %s/%s is there and is no "
                                               "directory" % (main, blocker)), out)
                self.assertEqual(sorted(p.name for p in main.iterdir()), left)
                made = sorted(str(p.relative_to(main)) for p in main.rglob("*"))
                self.assertEqual(made, sorted(set([blocker, str(Path(blocker).parent)]) - {"."}))

    def test_root_without_as_is_told_whose_board_it_is(self):
        if os.geteuid() != 0:
            self.skipTest("needs root: only root's board is made for the wrong user")
        main = Path(self.tmp) / "rootboard"
        p = subprocess.run([lkpcheck_argv([])[0], "--init-board", str(main), "2"],
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
        out = p.stdout.decode("latin-1")
        self.assertEqual(p.returncode, 0, out)
        self.assertIn("Warning: run as root without --as", out)
        self.assertIn("chown -R BBSUSER: '%s'" % main, out)
        # Root named as the door's user on purpose: nothing to warn about.
        status, out, _ = self.init(Path(self.tmp) / "chosen", 2)
        self.assertEqual(status, 0, out)
        self.assertNotIn("Warning", out)

    def test_mistakes(self):
        long_dir = Path(self.tmp) / ("d" * 60)
        cases = [
            # arguments, status, text in the output or the error stream
            (["board", "0"], 2, "NODES is the board's number of nodes, 1 to 255"),
            (["board", "three"], 2, "NODES is the board's number of nodes"),
            (["board"], 2, "--init-board needs MAINDIR and NODES"),
            ([long_dir, "2"], 1, "holds 59"),
        ]
        for args, status, text in cases:
            with self.subTest(" ".join(map(str, args))):
                got, out, err = self.init(*args)
                self.assertEqual(got, status, out + err)
                self.assertIn(text, out + err)
        self.assertEqual(os.listdir(self.tmp), [], "a refused run made something")


class NewBoard(DoorTestCase):
    """From nothing to two callers, the README's way."""

    def shell(self, command):
        subprocess.run(["sh", "-c", command], check=True, timeout=10)

    def test_two_callers_on_a_new_board(self):
        root = Path(self.tmp)
        main = root / "bbs" / "lookabout"
        door_dir = root / "bbs" / "doors" / "lookabout"
        door_dir.mkdir(parents=True)
        out = subprocess.run(lkpcheck_argv(["--init-board", str(main), "2"]), check=True,
                             stdout=subprocess.PIPE, timeout=30).stdout.decode()
        # LKNODES.CFG: the lines lkpcheck printed.
        lines = out.split("LKNODES.CFG", 1)[1].split("\n\n", 1)[0].splitlines()[1:]
        (door_dir / "LKNODES.CFG").write_text("".join(l.strip() + "\n" for l in lines))
        shutil.copy(REPO / "examples" / "samples" / "LKACTION.CFG", door_dir)
        (door_dir / "LKP.CFG").write_text("BBSDir %s\nSystemName New Board BBS\n" % main)
        # The host's events: a log-on line and an activity line per call.
        self.shell("printf '%%s logged on\\r\\n' 'Jane Caller' > %s/node1/NWORK/CALLERS.LOG"
                   % main)
        self.shell("printf 'Read mail\\r\\n' >> %s/node1/NWORK/CALLERS.LOG" % main)
        self.shell("printf '%%s logged on\\r\\n' 'Bob Caller' > %s/node2/NWORK/CALLERS.LOG"
                   % main)
        temp = {k: root / "bbs" / "temp" / str(k) for k in (1, 2)}
        for k, (name, alias) in {1: ("Jane Caller", "jane"), 2: ("Bob Caller", "bob")}.items():
            temp[k].mkdir(parents=True)
            (temp[k] / "door32.sys").write_bytes(door32(name, alias, k))

        def command(node):
            return ["--node", str(node), "--dropfile", str(temp[node] / "door32.sys"),
                    "LKP.CFG"]

        env = self.board().environment()
        p = subprocess.run(lkpcheck_argv(command(2)), cwd=door_dir, env=env,
                           stdout=subprocess.PIPE, timeout=30)
        report = p.stdout.decode()
        self.assertEqual(p.returncode, 0, report)
        self.assertIn("No problems found", report)

        bob = Door([str(Path(os.environ.get("LKP") or REPO / "build" / "lkp"))] + command(2),
                   door_dir, env)
        self.addCleanup(bob.kill)
        bob.wait_for_prompt()
        self.assertEqual(bob.row(4).strip(), "New Board BBS")
        self.assertEqual(bob.row(9)[20:].rstrip(), "Jane Caller           Reading mail")
        self.assertEqual(bob.row(10)[20:].rstrip(), "Bob Caller")
        bob.send(b"1\r")
        bob.wait_for_text(MESSAGE_PROMPT, row=22, col=15)
        bob.send(b"Hello Jane\r")
        self.assertExit(bob, 0)

        jane = Door([str(Path(os.environ.get("LKP") or REPO / "build" / "lkp"))] + command(1),
                    door_dir, env)
        self.addCleanup(jane.kill)
        jane.wait_for_prompt()
        self.assertEqual(jane.row(20).strip(), "bob says: Hello Jane")
        # Bob's host logs him off: his node waits for a call again.
        jane.send(b"\r")
        self.assertExit(jane, 0)
        self.shell("rm -f %s/node2/NWORK/CALLERS.LOG" % main)
        jane = Door([str(Path(os.environ.get("LKP") or REPO / "build" / "lkp"))] + command(1),
                    door_dir, env)
        self.addCleanup(jane.kill)
        jane.wait_for_prompt()
        self.assertEqual(jane.row(10)[20:].rstrip(), WAITING_FOR_CALL)
        jane.send(b"\r")
        self.assertExit(jane, 0)


if __name__ == "__main__":
    unittest.main()
