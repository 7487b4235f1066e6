"""The who's-online web page (examples/web) in headless Chromium, on a
who.json that lkp --who --json wrote for a board with hostile names, served
over HTTP on 127.0.0.1: names and activities shown as text, nothing from the
file run, and a plain message for a missing or stale file. Also the
screenshot for the README (to LKP_WHO_SCREENSHOT when set)."""

import functools
import html
import http.server
import json
import os
import re
import shutil
import subprocess
import tempfile
import threading
import unittest

from lkp_harness import REPO, DoorTestCase

WEB = REPO / "examples" / "web"
PAGE_FILES = ("index.html", "who.css", "who.js")
BROWSER_TIMEOUT = 30

# Each would ask the server for /p or /q if it were taken as markup.
HOSTILE_NAME = "<img src=/p onerror=x>"
SCRIPT_NAME = "<script>x()</script>"
HOSTILE_ACTIVITY = "\"Q\" & <b>'s</b>"
MESSAGE = "Who is on-line cannot be shown just now."
STALE = "Who is on-line is out of date"


def chromium():
    return shutil.which("chromium") or shutil.which("chromium-browser")


def browser_argv(profile, *extra):
    argv = [chromium(), "--headless", "--disable-gpu", "--disable-dev-shm-usage",
            "--no-first-run", "--user-data-dir=" + profile, "--virtual-time-budget=3000"]
    # Only this test's own page is loaded; Chromium's sandbox refuses root
    # and needs user namespaces many containers do not give.
    argv.append("--no-sandbox")
    return argv + list(extra)


class Requests(http.server.SimpleHTTPRequestHandler):
    seen = None

    def log_message(self, *args):
        pass

    def do_GET(self):
        self.seen.append(self.path)
        super().do_GET()


class WhoPage(DoorTestCase):

    def setUp(self):
        super().setUp()
        browser = chromium()
        if not browser:
            self.skipTest("no chromium (tools/test-deps.sh installs Debian's chromium)")
        profile = tempfile.mkdtemp(dir=self.tmp)
        try:
            probe = subprocess.run(browser_argv(profile, "--dump-dom", "about:blank"),
                                   capture_output=True, timeout=BROWSER_TIMEOUT)
        except (OSError, subprocess.TimeoutExpired) as error:
            self.skipTest("chromium cannot run here: %s" % error)
        if probe.returncode != 0 or b"<html" not in probe.stdout:
            self.skipTest("chromium cannot run here: %s" % probe.stderr[-300:].decode(errors="replace"))

    def board_json(self):
        """who.json as lkp --who --json writes it for a board with hostile names."""
        board = self.board().standard(node_count=4)
        board.actions(["File Area%" + HOSTILE_ACTIVITY, "Mail%Reading mail"])
        board.callers_log(board.node_dir(1), [HOSTILE_NAME + " logged on at 10:02",
                                              "Entered File Area"])
        board.callers_log(board.node_dir(2), [SCRIPT_NAME + " logged on at 10:03", "Mail"])
        board.callers_log(board.node_dir(3), ["Jane Caller logged on at 10:04", "Mail"])
        board.config(system_name="Lookabout Test BBS")
        status, out, err = board.run_streams(["--who", "--json", str(board.config_path)])
        self.assertEqual((status, err), (0, b""))
        return json.loads(out), out

    def serve(self, sites):
        """Serves a directory per site, each with the page's files and its
        who.json (None: none); returns the base URL and the paths asked for."""
        root = tempfile.mkdtemp(dir=self.tmp)
        for site, data in sites.items():
            os.mkdir(os.path.join(root, site))
            for name in PAGE_FILES:
                shutil.copy(WEB / name, os.path.join(root, site, name))
            if data is not None:
                with open(os.path.join(root, site, "who.json"), "wb") as f:
                    f.write(data)
        seen = []
        handler = functools.partial(type("Handler", (Requests,), {"seen": seen}), directory=root)
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        return "http://127.0.0.1:%d/" % server.server_address[1], seen

    def run_browsers(self, runs):
        """Starts every browser at once; returns each one's standard output."""
        started = []
        for extra in runs:
            profile = tempfile.mkdtemp(dir=self.tmp)
            started.append(subprocess.Popen(browser_argv(profile, *extra),
                                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL))
        outputs = []
        for browser in started:
            out, _ = browser.communicate(timeout=BROWSER_TIMEOUT)
            outputs.append(out.decode("utf-8"))
        return outputs

    @staticmethod
    def cells(dom):
        rows = re.findall(r"<tr[^>]*>(.*?)</tr>", dom.split("<tbody", 1)[-1], re.S)
        return [[html.unescape(c) for c in re.findall(r"<td[^>]*>(.*?)</td>", r, re.S)]
                for r in rows]

    def test_page(self):
        data, raw = self.board_json()
        stale = dict(data, time="2020-01-01T00:00:00+00:00")
        base, seen = self.serve({"fresh": raw, "stale": json.dumps(stale).encode(),
                                 "missing": None, "broken": raw[:len(raw) // 2]})
        screenshot = os.environ.get("LKP_WHO_SCREENSHOT") or os.path.join(self.tmp, "who.png")
        fresh, stale_dom, missing, broken, _ = self.run_browsers([
            ["--dump-dom", base + "fresh/"],
            ["--dump-dom", base + "stale/"],
            ["--dump-dom", base + "missing/"],
            ["--dump-dom", base + "broken/"],
            ["--window-size=760,420", "--hide-scrollbars", "--screenshot=" + screenshot,
             base + "fresh/"],
        ])

        self.assertEqual(self.cells(fresh), [
            ["1", HOSTILE_NAME, HOSTILE_ACTIVITY],
            ["2", SCRIPT_NAME, "Reading mail"],
            ["3", "Jane Caller", "Reading mail"],
            ["4", "Waiting for call ..."],
        ], fresh)
        self.assertIn("Lookabout Test BBS", fresh)
        self.assertIn("As of ", fresh)
        # The names are text: no element came of them, no request, no script.
        tbody = fresh.split("<tbody", 1)[1].split("</tbody>", 1)[0]
        self.assertNotIn("<img", tbody)
        self.assertNotIn("<script", tbody)
        self.assertNotIn("<b>", tbody)
        for path in seen:
            self.assertFalse(path in ("/p", "/q") or path.startswith("/fresh/p"), seen)
        self.assertRegex(fresh, r'<p id="message"[^>]*hidden')

        for dom, text in ((stale_dom, STALE), (missing, MESSAGE), (broken, MESSAGE)):
            self.assertIn(text, dom)
            self.assertRegex(dom, r'<table id="nodes"[^>]*hidden')
            self.assertEqual(self.cells(dom), [], dom)
        self.assertIn("/missing/who.json", seen)

        with open(screenshot, "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")


if __name__ == "__main__":
    unittest.main()
