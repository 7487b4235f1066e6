"""Harness for the end-to-end tests: a small board in a temp dir, and the lkp
binary run against it under a pseudo-terminal whose output a pyte screen
renders.

Positions are (row, column), 1-based, as the door counts them. Colours are PC
attribute bytes (bits 0-2 foreground, bit 3 bright, bits 4-6 background, bit 7
blink) and are compared with what the terminal shows.
"""

import errno
import fcntl
import glob
import os
import select
import shutil
import signal
import struct
import subprocess
import tempfile
import termios
import time
import unittest
from collections import namedtuple
from pathlib import Path

import pyte

ROWS, COLS = 25, 80
TIMEOUT = 5.0

REPO = Path(__file__).resolve().parents[2]

HEADING = "Users currently online at the:"
COLUMNS_HEADER = "Node       User Name             Location"
HYPHENS = "-" * 59
WAIT_TEXT = "Please wait - Gathering data..."
PROMPT = "Enter node # to page, else <ENTER> to quit: "
MESSAGE_PROMPT = "Message: "
WAITING_FOR_CALL = "Waiting for call ..."

# PC colour order -> the names pyte gives the ANSI colours.
PC_COLOURS = ("black", "blue", "green", "cyan", "red", "magenta", "brown", "white")


def lkp_binary():
    return os.environ.get("LKP") or str(REPO / "build" / "lkp")


def lkpcheck_binary():
    return os.environ.get("LKPCHECK") or str(REPO / "build" / "lkpcheck")


def lkpcheck_argv(args):
    """lkpcheck with its arguments. Run as root, as these tests often are, it
    is told that root is the door's user too (--as root), so its reports are
    the same as for any other user's run."""
    as_root = ["--as", "root"] if os.geteuid() == 0 else []
    return [lkpcheck_binary()] + as_root + list(args)


def faketime_library():
    """Debian's libfaketime (LKP_FAKETIME, else where the package puts it), or None."""
    if os.environ.get("LKP_FAKETIME"):
        return os.environ["LKP_FAKETIME"]
    for pattern in ("/usr/lib/*/faketime/libfaketime.so.1", "/usr/lib/faketime/libfaketime.so.1",
                    "/usr/local/lib/faketime/libfaketime.so.1"):
        found = sorted(glob.glob(pattern))
        if found:
            return found[0]
    return None


def sped_up(library, speed):
    """Environment variables that run one program under libfaketime with its
    clocks `speed` times as fast as the real ones: the wall clock and the
    monotonic clock, and its timed waits (poll) shortened to match, so the
    program sees time pass consistently. Only the program gets them; the
    harness keeps the real clock for its own timeouts. File stamps stay real."""
    env = {
        "LD_PRELOAD": " ".join(p for p in (library, os.environ.get("LD_PRELOAD")) if p),
        "FAKETIME": "+0 x%d" % speed,
        "FAKETIME_DONT_FAKE_MONOTONIC": "0",
        "NO_FAKE_STAT": "1",
    }
    # A door built with AddressSanitizer (make sanitize) wants its runtime
    # first among the libraries; one that only wraps clock calls may come
    # before it.
    env["ASAN_OPTIONS"] = ":".join(o for o in (os.environ.get("ASAN_OPTIONS"),
                                               "verify_asan_link_order=0") if o)
    return env


# ---------------------------------------------------------------- the screen

class _Char(namedtuple("_Char", pyte.screens.Char._fields + ("blink",))):
    """pyte's cell with a blink flag (pyte drops SGR 5)."""
    __slots__ = ()

    def __new__(cls, data, fg="default", bg="default", bold=False,
                italics=False, underscore=False, strikethrough=False,
                reverse=False, blink=False):
        return super().__new__(cls, data, fg, bg, bold, italics, underscore,
                               strikethrough, reverse, blink)


class Screen(pyte.Screen):
    """An 80x25 pyte screen that also keeps the blink attribute."""

    @property
    def default_char(self):
        return _Char(data=" ", reverse=pyte.modes.DECSCNM in self.mode)

    def reset(self):
        super().reset()
        self.cursor.attrs = self.default_char

    def select_graphic_rendition(self, *attrs, **kwargs):
        blink = getattr(self.cursor.attrs, "blink", False)
        params = list(attrs) or [0]
        i = 0
        while i < len(params):
            p = params[i]
            if p == 0:
                blink = False
            elif p in (5, 6):
                blink = True
            elif p == 25:
                blink = False
            elif p in (38, 48):  # extended colour: skip its arguments
                i += 4 if i + 1 < len(params) and params[i + 1] == 2 else 2
            i += 1
        super().select_graphic_rendition(*attrs)
        self.cursor.attrs = self.cursor.attrs._replace(blink=blink)


def new_screen():
    screen = Screen(COLS, ROWS)
    stream = pyte.ByteStream(screen)
    stream.use_utf8 = False  # one byte, one cell: CP437 goes out unchanged
    return screen, stream


def row_text(screen, row):
    line = screen.buffer[row - 1]
    return "".join(line[x].data for x in range(COLS))


def text_at(screen, row, col, length):
    return row_text(screen, row)[col - 1:col - 1 + length]


def cell_colour(screen, row, col):
    """(fg, bg, bold, blink) of a cell; a default background counts as black."""
    c = screen.buffer[row - 1][col - 1]
    bg = "black" if c.bg == "default" else c.bg
    return (c.fg, bg, bool(c.bold), bool(getattr(c, "blink", False)))


def pc_colour(attr):
    """What a PC attribute byte must look like on the terminal."""
    return (PC_COLOURS[attr & 7], PC_COLOURS[(attr >> 4) & 7],
            bool(attr & 0x08), bool(attr & 0x80))


def dump(screen, title=""):
    out = [title] if title else []
    out.append("      " + "".join(str(c // 10 % 10) if c % 10 == 0 else " "
                                  for c in range(1, COLS + 1)))
    out.append("      " + "".join(str(c % 10) for c in range(1, COLS + 1)))
    for r in range(1, ROWS + 1):
        out.append("%4d |%s|" % (r, row_text(screen, r)))
    out.append("cursor at row %d col %d" % (screen.cursor.y + 1, screen.cursor.x + 1))
    return "\n".join(out)


def replay_until(data, predicate):
    """Feed the recorded output byte by byte into a fresh screen and return
    that screen at the first moment predicate(screen) holds, else None."""
    screen, stream = new_screen()
    for i in range(len(data)):
        stream.feed(data[i:i + 1])
        if predicate(screen):
            return screen
    return None


# ------------------------------------------------------------- running lkp

class Door:
    """lkp (or any command) running under a pseudo-terminal of 80x25."""

    def __init__(self, argv, cwd, env):
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
        try:
            self.proc = subprocess.Popen(argv, cwd=cwd, env=env, stdin=slave,
                                         stdout=slave, stderr=slave,
                                         start_new_session=True)
        finally:
            os.close(slave)
        self.master = master
        self.screen, self.stream = new_screen()
        # Answer terminal queries (cursor position reports) as a terminal would.
        self.screen.write_process_input = self._answer
        self.transcript = bytearray()
        self.eof = False

    def _answer(self, text):
        if self.master is not None:
            try:
                os.write(self.master, text.encode("latin-1"))
            except OSError:
                pass

    def pump(self, timeout):
        """Read what the program has sent within timeout seconds."""
        if self.eof or self.master is None:
            time.sleep(timeout)
            return False
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            return False
        try:
            data = os.read(self.master, 65536)
        except OSError as e:
            if e.errno != errno.EIO:
                raise
            data = b""
        if not data:
            self.eof = True
            return False
        self.transcript += data
        self.stream.feed(data)
        return True

    def wait_for(self, predicate, what, timeout=TIMEOUT):
        deadline = time.monotonic() + timeout
        while not predicate():
            left = deadline - time.monotonic()
            if left <= 0 or self.eof:
                if predicate():
                    return
                state = "output ended" if self.eof else "timed out"
                raise AssertionError("%s waiting for %s\n%s"
                                     % (state, what, self.dump()))
            self.pump(min(left, 0.1))

    def wait_for_text(self, text, row=None, col=None, timeout=TIMEOUT):
        """Wait until text is on the screen: anywhere, on a row, or at (row, col)."""
        def shown():
            rows = [row] if row else range(1, ROWS + 1)
            for r in rows:
                line = row_text(self.screen, r)
                if col:
                    if line[col - 1:].startswith(text):
                        return True
                elif text in line:
                    return True
            return False
        where = "" if not row else " at row %d" % row + (" col %d" % col if col else "")
        self.wait_for(shown, repr(text) + where, timeout)

    def wait_for_prompt(self):
        self.wait_for_text(PROMPT, row=21, col=15)

    def send(self, data):
        os.write(self.master, data)

    def close(self):
        """Hang up: close our side of the terminal."""
        if self.master is not None:
            os.close(self.master)
            self.master = None

    def wait_exit(self, timeout=TIMEOUT):
        """Wait for the process to end, keep everything it sent, return its status."""
        deadline = time.monotonic() + timeout
        while self.proc.poll() is None:
            if time.monotonic() > deadline:
                raise AssertionError("lkp still running after %.0f s\n%s"
                                     % (timeout, self.dump()))
            self.pump(0.05)
        while not self.eof and self.master is not None and time.monotonic() < deadline + 2:
            if not self.pump(0.2):
                break
        return self.proc.returncode

    def kill(self):
        if self.proc.poll() is None:
            try:
                os.killpg(self.proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.proc.wait()
        self.close()

    def row(self, row):
        return row_text(self.screen, row)

    def text_at(self, row, col, length):
        return text_at(self.screen, row, col, length)

    def colour_at(self, row, col):
        return cell_colour(self.screen, row, col)

    def dump(self):
        status = self.proc.poll()
        return dump(self.screen, "screen (lkp %s):" % (
            "running" if status is None else "exited with %d" % status))


# ---------------------------------------------------------------- the board

def _bytes(text):
    return text if isinstance(text, bytes) else text.encode("latin-1")


def dos_lines(lines):
    return b"".join(_bytes(line) + b"\r\n" for line in lines)


class Board:
    """A BBS in a temp dir.

        bbs/        BBSDir: DORINFO1.DEF, SYSDAT2.DAT
        main/       the main BBS directory: SYSDAT1.DAT
        door/       the door's current directory: LKNODES.CFG, LKACTION.CFG, LKP.CFG
        node1..8/   node directories (NWORK/CALLERS.LOG when a test writes one)

    lower=True writes every DOS file and directory name in lower case.
    """

    def __init__(self, root, lower=False):
        self.root = Path(root)
        self.lower = lower
        self.bbs_dir = self.root / "bbs"
        self.main_dir = self.root / "main"
        self.door_dir = self.root / "door"
        for d in (self.bbs_dir, self.main_dir, self.door_dir):
            d.mkdir(parents=True, exist_ok=True)
        self.config_path = self.door_dir / self.dos("LKP.CFG")
        self.env = {}

    def dos(self, name):
        return name.lower() if self.lower else name

    def put(self, path, data):
        path = Path(path)
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(_bytes(data))
        return path

    def node_dir(self, k):
        return self.root / self.dos("NODE%d" % k)

    # -- control files in the current directory
    def nodes(self, lines):
        """LKNODES.CFG: a list of lines (CR LF ends) or the raw bytes."""
        data = lines if isinstance(lines, bytes) else dos_lines(lines)
        return self.put(self.door_dir / self.dos("LKNODES.CFG"), data)

    def actions(self, lines):
        """LKACTION.CFG: "pattern%activity" lines or the raw bytes."""
        data = lines if isinstance(lines, bytes) else dos_lines(lines)
        return self.put(self.door_dir / self.dos("LKACTION.CFG"), data)

    def callers_log(self, directory, lines):
        d = Path(directory)
        return self.put(d / self.dos("NWORK") / self.dos("CALLERS.LOG"), dos_lines(lines))

    def users(self, records):
        """MWORK/USERS.DAT in the main directory: (name, alias) per 256-byte record."""
        data = bytearray()
        for name, alias in records:
            record = bytearray(256)
            name, alias = _bytes(name), _bytes(alias)
            assert len(name) <= 200 and len(alias) <= 56
            record[:len(name)] = name
            record[200:200 + len(alias)] = alias
            data += record
        return self.put(self.main_dir / self.dos("MWORK") / self.dos("USERS.DAT"), bytes(data))

    def page_file(self, node):
        """PAGE.nnn in the MWORK directory below node 1's directory, shared by all nodes."""
        return self.node_dir(1) / self.dos("MWORK") / self.dos("PAGE.%03d" % node)

    # -- door environment files
    def config(self, lines=None, system_name=None, node=1, bbs_dir=None):
        if lines is None:
            lines = ["BBSDir %s" % (bbs_dir if bbs_dir is not None else self.bbs_dir),
                     "Node %d" % node]
            if system_name is not None:
                lines.append("SystemName %s" % system_name)
        return self.put(self.config_path, dos_lines(lines))

    def dorinfo(self, system="Lookabout Test BBS", ansi="1", count=12, lines=None):
        if lines is None:
            lines = [system, "JOHN", "SYSOP", "COM1", "38400", "0", "JANE", "CALLER",
                     "SPRINGFIELD", ansi, "100", "60"][:count]
        return self.put(self.bbs_dir / self.dos("DORINFO1.DEF"), dos_lines(lines))

    def sysdat(self, node_count=3, sysdat1_size=256, main_text=None):
        """SYSDAT2.DAT in BBSDir naming the main dir, SYSDAT1.DAT there with the node count."""
        text = _bytes(main_text if main_text is not None else str(self.main_dir) + "/")
        assert len(text) <= 80
        self.put(self.bbs_dir / self.dos("SYSDAT2.DAT"), text.ljust(81, b"\0"))
        record = bytearray(256)
        struct.pack_into("<h", record, 95, node_count)
        self.put(self.main_dir / self.dos("SYSDAT1.DAT"), bytes(record[:sysdat1_size]))

    def standard(self, node_count=3, system="Lookabout Test BBS", ansi="1",
                 system_name=None):
        """A complete board: eight empty node directories, one activity."""
        for k in range(1, 9):
            self.node_dir(k).mkdir(exist_ok=True)
        self.nodes([str(self.node_dir(k)) for k in range(1, 9)])
        self.actions(["File Area%Browsing files"])
        self.config(system_name=system_name)
        self.dorinfo(system=system, ansi=ansi)
        self.sysdat(node_count)
        return self

    # -- running
    def environment(self, extra=None):
        env = {k: v for k, v in os.environ.items()
               if k not in ("TASK", "RA", "QUICK", "PCB", "BBS")
               and not k.startswith("DOSDRIVE_")}
        env.update(self.env)
        env.update(extra or {})
        return env

    def argv(self, args=None):
        return [lkp_binary()] + ([str(self.config_path)] if args is None else list(args))

    def start(self, args=None, env=None):
        return Door(self.argv(args), self.door_dir, self.environment(env))

    def run_plain(self, args=None, env=None, timeout=TIMEOUT):
        """Run without a terminal (stdin /dev/null); return (status, stdout bytes)."""
        status, out, _ = self.run_streams(args, env, timeout)
        return status, out

    def run_streams(self, args=None, env=None, timeout=TIMEOUT, stdout=subprocess.PIPE,
                    stderr=subprocess.PIPE):
        """Run without a terminal; return (status, stdout bytes, stderr bytes)."""
        p = subprocess.run(self.argv(args), cwd=self.door_dir, env=self.environment(env),
                           stdin=subprocess.DEVNULL, stdout=stdout, stderr=stderr,
                           timeout=timeout)
        return p.returncode, p.stdout, p.stderr


# ------------------------------------------------------------- test cases

class DoorTestCase(unittest.TestCase):
    """Base for the e2e tests: a fresh temp dir per test, doors killed at the end."""

    maxDiff = None

    def setUp(self):
        binary = lkp_binary()
        self.assertTrue(os.access(binary, os.X_OK), "no lkp binary at %s (set LKP)" % binary)
        base = "/tmp" if os.path.isdir("/tmp") else None  # BBSDir holds 59 characters
        self.tmp = tempfile.mkdtemp(prefix="lkp-", dir=base)
        self.addCleanup(shutil.rmtree, self.tmp, True)

    def board(self, name="board", lower=False):
        return Board(os.path.join(self.tmp, name), lower=lower)

    def start(self, board, args=None, env=None, speed=None):
        """Start lkp on the board; with a speed, its clocks run that many
        times as fast as the test's (see sped_up)."""
        if speed is not None:
            library = faketime_library()
            self.assertIsNotNone(library, "libfaketime is needed (tools/test-deps.sh installs it)")
            env = dict(env or {}, **sped_up(library, speed))
        door = board.start(args, env)
        self.addCleanup(door.kill)
        return door

    def start_at_prompt(self, board, env=None, speed=None):
        door = self.start(board, env=env, speed=speed)
        door.wait_for_prompt()
        return door

    # -- assertions that show the screen when they fail
    def assertText(self, screen, row, col, text, attr=None, title=""):
        got = text_at(screen, row, col, len(text))
        self.assertEqual(got, text, "row %d col %d\n%s" % (row, col, dump(screen, title)))
        if attr is not None:
            for i in range(len(text)):
                self.assertEqual(cell_colour(screen, row, col + i), pc_colour(attr),
                                 "colour %d expected at row %d col %d (%r)\n%s"
                                 % (attr, row, col + i, text[i], dump(screen, title)))

    def assertBlank(self, screen, row, first=1, last=COLS, title=""):
        got = row_text(screen, row)[first - 1:last]
        self.assertEqual(got.strip(), "", "row %d cols %d-%d should be blank\n%s"
                         % (row, first, last, dump(screen, title)))

    def assertScreenBlank(self, screen, title=""):
        for r in range(1, ROWS + 1):
            self.assertBlank(screen, r, title=title or "screen should be cleared")

    def assertExit(self, door, status, timeout=TIMEOUT):
        got = door.wait_exit(timeout)
        self.assertEqual(got, status, "exit status\n%s" % door.dump())

    def assertFrame(self, screen, node_count, system_name, name_col=None):
        """The fixed frame of the who-is-online screen for a node count."""
        self.assertText(screen, 3, 25, HEADING, 10)
        self.assertBlank(screen, 3, 1, 24)
        self.assertBlank(screen, 3, 25 + len(HEADING))
        if name_col is None:
            name_col = max(1, 40 - len(system_name) // 2)
        self.assertBlank(screen, 4, 1, name_col - 1)
        self.assertText(screen, 4, name_col, system_name, 14)
        self.assertBlank(screen, 4, name_col + len(system_name))
        for r, text in ((6, COLUMNS_HEADER), (7, HYPHENS)):
            self.assertBlank(screen, r, 1, 9)
            self.assertText(screen, r, 10, text, 11)
            self.assertBlank(screen, r, 10 + len(text))
        for r in (1, 2, 5, 8):
            self.assertBlank(screen, r)

        labels = 1 if node_count < 1 else min(node_count, 8)
        hyphen_row = node_count + 10
        for r in range(9, 21):
            k = r - 8
            if k <= labels:
                # Label at column 11; the node's row starts at column 21.
                self.assertText(screen, r, 11, str(k), 14)
                if r == hyphen_row:
                    self.assertText(screen, r, 10, "-", 11)
                    self.assertText(screen, r, 12, "-" * 9, 11)
                else:
                    self.assertBlank(screen, r, 1, 10)
                    self.assertBlank(screen, r, 12, 20)
            elif r == hyphen_row:
                self.assertBlank(screen, r, 1, 9)
                self.assertText(screen, r, 10, HYPHENS, 11)
                self.assertBlank(screen, r, 69)
            else:
                self.assertBlank(screen, r)

        # The prompt covers the wait message completely.
        self.assertBlank(screen, 21, 1, 14)
        self.assertText(screen, 21, 15, PROMPT, 15)
        self.assertBlank(screen, 21, 15 + len(PROMPT))
