#!/usr/bin/env python3
"""The door's CPU while a caller sits at the node prompt with the live screen
on: eight callers logs of 64 MB each, first unchanged, then each growing by a
line a second; beside them, as the reference in the same run, the door with
NoLiveScreen on the unchanged logs. Not run by ctest (it takes some minutes
and about 0.5 GB under /tmp):

    python3 tests/bench/live_screen_cpu.py [--seconds 60] [--mb 64] [--lkp build/lkp]

CPU is the door process's user and system time (all its threads, from
/proc) over the measured wall time, as a percentage of one core."""

import argparse
import os
import shutil
import sys
import tempfile
import threading
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))

from lkp_harness import Board, Door, PROMPT  # noqa: E402

NODES = 8


def cpu_seconds(pid):
    fields = Path("/proc/%d/stat" % pid).read_text().rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    return (int(fields[11]) + int(fields[12])) / ticks  # utime, stime


def write_log(path, megabytes, node):
    path.parent.mkdir(parents=True, exist_ok=True)
    block = b"".join(b"Caller %d viewed the bulletin list, line %06d\r\n" % (node, i)
                     for i in range(20000))
    with open(path, "wb") as log:
        log.write(b"Alice Node%d logged on at 10:00\r\n" % node)
        written = 0
        while written < megabytes << 20:
            log.write(block)
            written += len(block)
        log.write(b"Entered File Area\r\n")


def board_with_logs(root, megabytes):
    board = Board(root).standard(node_count=NODES)
    for k in range(1, NODES + 1):
        write_log(board.node_dir(k) / "NWORK" / "CALLERS.LOG", megabytes, k)
    return board


def measure(board, seconds, config_extra=(), grow=False):
    board.config(lines=["BBSDir %s" % board.bbs_dir, "Node 1"] + list(config_extra))
    door = Door(board.argv(), board.door_dir, board.environment())
    try:
        door.wait_for_text(PROMPT, row=21, col=15, timeout=600)
        time.sleep(3)  # the first refresh after start settles
        stop = threading.Event()

        def grower():
            n = 0
            while not stop.wait(1.0):
                n += 1
                for k in range(1, NODES + 1):
                    with open(board.node_dir(k) / "NWORK" / "CALLERS.LOG", "ab") as log:
                        log.write(b"Caller %d read message %d\r\n" % (k, n))

        thread = threading.Thread(target=grower)
        if grow:
            thread.start()
        before, start = cpu_seconds(door.proc.pid), time.monotonic()
        end = start + seconds
        while time.monotonic() < end:
            door.pump(min(0.5, max(0.0, end - time.monotonic())))
        used, wall = cpu_seconds(door.proc.pid) - before, time.monotonic() - start
        stop.set()
        if grow:
            thread.join()
        return 100.0 * used / wall, used, wall
    finally:
        door.kill()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--mb", type=int, default=64)
    parser.add_argument("--lkp")
    args = parser.parse_args()
    if args.lkp:
        os.environ["LKP"] = os.path.abspath(args.lkp)
    root = tempfile.mkdtemp(prefix="lkp-cpu-", dir="/tmp")
    try:
        board = board_with_logs(os.path.join(root, "b"), args.mb)
        # The door's own scan records are kept beside its configuration; the
        # first start makes them, the measured ones find them.
        rows = [
            ("NoLiveScreen, unchanged logs (reference)", ["NoLiveScreen"], False),
            ("live screen, unchanged logs", [], False),
            ("live screen, logs growing a line a second", [], True),
        ]
        print("%d x %d MB callers logs, %.0f s at the prompt each" % (NODES, args.mb, args.seconds))
        for name, extra, grow in rows:
            percent, used, wall = measure(board, args.seconds, extra, grow)
            print("  %-45s %6.3f %% of a core (%.2f s CPU in %.1f s)" % (name, percent, used, wall))
    finally:
        shutil.rmtree(root, True)


if __name__ == "__main__":
    main()
