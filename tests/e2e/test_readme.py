"""The README's own commands, run as a newcomer types them: the try-out's
board, drop files and callers logs, two callers paging each other, and the
screen the README pictures; the start script of *Installing on a board*;
and the activity lines its snippets write, which the example LKACTION.CFG
files must know."""

import os
import re
import subprocess
import unittest
from pathlib import Path

from lkp_harness import (REPO, DoorTestCase, Door, MESSAGE_PROMPT, ROWS, lkp_binary,
                         lkpcheck_binary, row_text)

README = (REPO / "README.md").read_text()
TRYOUT_DIR = "/tmp/lkp-try"


def section(title):
    """The text of a '## ' section, up to the next one."""
    start = README.index("\n## %s\n" % title)
    end = README.find("\n## ", start + 1)
    return README[start:end if end >= 0 else len(README)]


def code_lines(text, indent):
    """The lines of the code blocks indented by exactly `indent` spaces (a
    list item's blocks are indented further than the README's own)."""
    lines = []
    for line in text.splitlines():
        if line.startswith(" " * indent) and not line.startswith(" " * (indent + 1)):
            lines.append(line[indent:])
        elif line.startswith(" " * (indent + 1)) and lines and lines[-1].endswith("\\"):
            lines.append(line.strip())
    return lines


def picture():
    """The 80x25 screen the README shows, one string a row."""
    rows = re.findall(r"^    \|(.{80})\|$", README, re.M)
    return rows


class TryOut(DoorTestCase):

    def setUp(self):
        super().setUp()
        # The README's paths hold for every reader; the test moves them into
        # its own directory.
        self.root = os.path.join(self.tmp, "lkp-try")
        script = []
        for line in code_lines(section("A ten-minute try-out on plain Linux"), 7):
            if line.startswith(("make programs", "cd /tmp/lkp-try/door && ../lkp ")):
                continue  # the build is the suite's; the doors are run below
            line = line.replace("cp build/lkp build/lkpcheck /tmp/lkp-try/",
                                "cp '%s' '%s' /tmp/lkp-try/" % (lkp_binary(), lkpcheck_binary()))
            script.append(line.replace(TRYOUT_DIR, self.root))
        self.script = "\n".join(script) + "\n"
        self.assertIn("--init-board", self.script)
        p = subprocess.run(["sh", "-e"], input=self.script.encode(), cwd=REPO,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=30)
        self.assertEqual(p.returncode, 0, p.stdout.decode("latin-1") + "\n" + self.script)
        self.door_dir = os.path.join(self.root, "door")

    def door(self, node):
        """Step 7 and 8's command for a node."""
        command = "cd /tmp/lkp-try/door && ../lkp --node %d --dropfile DORINFO%d.DEF LKP.CFG"
        self.assertIn(command % (node, node), README)
        door = Door([os.path.join(self.root, "lkp"), "--node", str(node), "--dropfile",
                     "DORINFO%d.DEF" % node, "LKP.CFG"], self.door_dir, dict(os.environ))
        self.addCleanup(door.kill)
        door.wait_for_prompt()
        return door

    def page(self, door, node, message):
        """Steps 7 and 8: a node's digit, Enter, the message, Enter; the door ends."""
        door.send(b"%d\r" % node)
        door.wait_for_text(MESSAGE_PROMPT, row=22, col=15)
        door.send(message + b"\r")
        self.assertExit(door, 0)

    def test_two_callers_page_each_other_and_the_screen_is_the_pictured_one(self):
        self.page(self.door(1), 2, b"Lunch at noon?")
        bob = self.door(2)
        bob.wait_for_text("Alice Adams says: Lunch at noon?", row=20)
        shown = [row_text(bob.screen, r) for r in range(1, ROWS + 1)]
        self.assertEqual(picture(), shown, "the README's picture is not the door's screen")
        self.page(bob, 1, b"Yes!")

        again = self.door(1)
        again.wait_for_text("Bob Baker says: Yes!", row=20)

    def test_the_start_script_writes_the_location_and_starts_the_door(self):
        board = os.path.join(self.root, "board")
        lines = code_lines(section("Installing on a board"), 7)
        first = lines.index("cat > /srv/bbs/doors/lookabout/start.sh <<'EOF'") + 1
        body = lines[first:lines.index("EOF", first)]
        start = os.path.join(self.door_dir, "start.sh")
        text = "\n".join(body) + "\n"
        for old, new in (("/srv/bbs/doors/lookabout", self.door_dir),
                         ("/srv/bbs/lookabout", board), ("/usr/local/bin/lkp", lkp_binary())):
            text = text.replace(old, new)
        Path(start).write_text(text)
        os.chmod(start, 0o755)
        log = Path(board) / "node2" / "NWORK" / "CALLERS.LOG"
        log.write_bytes(b"Bob Baker logged on\r\n")

        door = Door([start, "2", "DORINFO2.DEF"], self.tmp, dict(os.environ))
        self.addCleanup(door.kill)
        door.wait_for_prompt()
        self.assertEqual(log.read_bytes(), b"Bob Baker logged on\r\nEntered door\r\n")
        self.assertEqual(door.row(10)[10:52].rstrip(), "2         Bob Baker             In a door")
        door.send(b"\r")
        self.assertExit(door, 0)

        for node in ("", "2/../1", "x"):
            with self.subTest(node=node):
                p = subprocess.run([start, node, "DORINFO2.DEF"], stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=5)
                self.assertEqual(p.returncode, 1)
                self.assertIn(b"no node number", p.stderr)
        self.assertEqual(log.read_bytes(), b"Bob Baker logged on\r\nEntered door\r\n")


class ActivityLines(unittest.TestCase):

    def test_every_activity_line_the_readme_writes_is_known_to_the_examples(self):
        written = set(re.findall(r"printf '([^'%]*?)\\r\\n' >> [^ ]*CALLERS\.LOG", README))
        written |= set(re.findall(r"printf '[^']*logged on\\r\\n([^'%]*?)\\r\\n'", README))
        self.assertIn("Entered door", written)
        for example in ("samples", "demo"):
            table = (REPO / "examples" / example / "LKACTION.CFG").read_text()
            patterns = [line.split("%", 1)[0] for line in table.splitlines()
                        if "%" in line and not line.startswith("%")]
            for line in sorted(written):
                with self.subTest(example=example, line=line):
                    self.assertTrue(any(p in line for p in patterns),
                                    "%r matches no pattern of examples/%s/LKACTION.CFG"
                                    % (line, example))


if __name__ == "__main__":
    unittest.main()
