"""Boards laid out as Synchronet, WWIV and Mystic lay out their own files,
and an ENiGMA½ board's files of the Lookabout module, for the tests of the
door reading a host's records (LKHOST.CFG)."""

import json
import os
import struct
import subprocess
import time
from pathlib import Path

import lkp_harness

# Synchronet node.dab (nodedefs.h node_t): status, errors, action, useron,
# connection, misc, aux, extaux.
SBBS_NODE = struct.Struct("<BBBHHHHI")
WFC, LOGON, NEWUSER, INUSE, QUIET, OFFLINE = 0, 1, 2, 3, 4, 5
ACT_MAIN, ACT_RMSG, ACT_XTRN = 0, 1, 8
ANON, POFF, NMSG, EXT = 1 << 0, 1 << 4, 1 << 11, 1 << 12
TELNET = 0xFFFF

# WWIV instance.dat (vardec.h instancerec): number, user, flags, loc,
# subloc, last_update, modem_speed, inst_started, extra[80].
WWIV_INSTANCE = struct.Struct("<hhHHHIHI80s")
ONLINE, MSG_AVAIL, INVIS = 1, 2, 4
LOC_DOWN, LOC_MAIN, LOC_CHAINS = 0, 3, 5


def sbbs_node(status=WFC, action=0, user=0, misc=0, aux=0, connection=TELNET):
    return SBBS_NODE.pack(status, 0, action, user, connection, misc, aux, 0)


def door32(node, host, minutes_field, name="Alice Caller", alias="Alice"):
    return ["0", "0", "38400", host, "2", name, alias, "50", str(minutes_field), "1", str(node)]


def snapshot(root):
    """Every file below root with its bytes."""
    files = {}
    for dirpath, _, names in os.walk(root):
        for name in names:
            path = Path(dirpath) / name
            files[str(path.relative_to(root))] = path.read_bytes()
    return files


class SynchronetBoard(lkp_harness.Board):
    """A Synchronet board below root/sbbs: ctrl/, data/, node1..N/; the door
    in root/door with LKHOST.CFG naming ctrl."""

    def __init__(self, root, nodes, names, programs=(), ext=None, node=2):
        super().__init__(root)
        self.sbbs = self.root / "sbbs"
        self.ctrl = self.sbbs / "ctrl"
        self.data = self.sbbs / "data"
        node_dirs = "".join("\t%d=../node%d/\n" % (k, k) for k in range(1, len(nodes) + 1))
        self.put(self.ctrl / "main.ini",
                 "name=Test Synchronet BBS\noperator=Sam Sysop\nlastnode=250\n\n"
                 "[node_dir]\n" + node_dirs + "\n[dir]\n\tdata=../data/\n\texec=../exec/\n")
        self.put(self.ctrl / "node.dab", b"".join(nodes))
        xtrn = "[sec:GAMES]\n\tname=Games\n"
        for code, name in programs:
            xtrn += "[prog:GAMES:%s]\n\tname=%s\n\tcmd=%s\n" % (code, name, code.lower())
        self.put(self.ctrl / "xtrn.ini", xtrn)
        if ext:
            exb = bytearray(128 * len(nodes))
            for k, text in ext.items():
                exb[(k - 1) * 128:(k - 1) * 128 + len(text)] = text
            self.put(self.ctrl / "node.exb", bytes(exb))
        name_dat = b"".join(n.encode("latin-1").ljust(25, b"\x03") + b"\r\n" for n in names)
        self.put(self.data / "user" / "name.dat", name_dat)
        (self.data / "msgs").mkdir(parents=True, exist_ok=True)
        for k in range(1, len(nodes) + 1):
            (self.sbbs / ("node%d" % k)).mkdir(exist_ok=True)
        self.put(self.door_dir / "LKHOST.CFG", "Synchronet\r\n%s\r\n" % self.ctrl)
        self.config(node=node)
        self.put(self.bbs_dir / "DOOR32.SYS",
                 lkp_harness.dos_lines(door32(node, "Synchronet 3.22", 45)))

    def message_file(self, node):
        return self.data / "msgs" / ("n%03d.msg" % node)

    def node_record(self, node):
        data = (self.ctrl / "node.dab").read_bytes()
        return SBBS_NODE.unpack_from(data, (node - 1) * SBBS_NODE.size)


class WwivBoard(lkp_harness.Board):
    """A WWIV 5 board below root/wwiv: config.json, data/, e/N/scratch; the
    door in root/door with LKHOST.CFG naming the board's root."""

    def __init__(self, root, instances, handles, chains=(), node=2, door32_form=None):
        super().__init__(root)
        self.wwiv = self.root / "wwiv"
        self.data = self.wwiv / "data"
        self.put(self.wwiv / "config.json", json.dumps({"version": 1, "config": {
            "systemname": "Test WWIV BBS", "datadir": "data",
            "scratchdir_format": "e/%n/scratch", "tempdir_format": "e/%n/temp",
            "maxusers": 500}}, indent=4))
        records = [WWIV_INSTANCE.pack(0, 0, 0, 0, 0, 0, 0, 0, b"")]
        for k, (user, flags, loc, subloc) in enumerate(instances, 1):
            records.append(WWIV_INSTANCE.pack(k, user, flags, loc, subloc, 1700000000, 0,
                                              1700000000, b""))
        self.put(self.data / "instance.dat", b"".join(records))
        users = bytearray(1024)  # record 0 is not a user
        for handle in handles:
            record = bytearray(1024)
            record[:len(handle)] = handle.encode("latin-1")
            users += record
        self.put(self.data / "user.lst", bytes(users))
        self.put(self.data / "chains.json", json.dumps({"version": 1, "chains": [
            {"filename": "door%d" % i, "description": d} for i, d in enumerate(chains)]}))
        for k in range(1, len(instances) + 1):
            (self.wwiv / "e" / str(k) / "scratch").mkdir(parents=True, exist_ok=True)
            (self.wwiv / "e" / str(k) / "temp").mkdir(parents=True, exist_ok=True)
        self.put(self.door_dir / "LKHOST.CFG", "WWIV\n%s\n" % self.wwiv)
        self.config(node=node)
        self.put(self.bbs_dir / "DOOR32.SYS", lkp_harness.dos_lines(
            door32_form or door32(node, "WWIV 5.9", 2700, name="Alice Caller", alias="ALICE CALLER")))

    def scratch(self, instance):
        return self.wwiv / "e" / str(instance) / "scratch"


def mystic_layout():
    """The door's own Mystic record tables, as mystic_layout_dump prints
    them: {record: (size, {field: (offset, bytes)})}."""
    dump = os.environ.get("MYSTIC_LAYOUT_DUMP") or str(
        lkp_harness.REPO / "build" / "tests" / "mystic" / "mystic_layout_dump")
    layout = {}
    for line in subprocess.run([dump], capture_output=True, check=True,
                               text=True).stdout.splitlines():
        words = line.split()
        if "." in words[0]:
            record, field = words[0].split(".")
            layout[record][1][field] = (int(words[1]), int(words[2]))
        else:
            layout[words[0]] = (int(words[1]), {})
    return layout


MYSTIC = mystic_layout()


def mystic_record(record, **fields):
    """A Mystic record laid out by the door's tables: text fields as short
    strings (a length byte, then the characters), the others as numbers;
    bytes no field names are zero."""
    size, places = MYSTIC[record]
    data = bytearray(size)
    for field, value in fields.items():
        offset, length = places[field]
        if isinstance(value, (str, bytes)):
            text = value.encode("latin-1") if isinstance(value, str) else value
            assert len(text) < length, field
            data[offset] = len(text)
            data[offset + 1:offset + 1 + len(text)] = text
        else:
            data[offset:offset + length] = int(value).to_bytes(length, "little")
    return bytes(data)


def mystic_fields(record, data):
    """The fields of a record's bytes, by the door's tables."""
    size, places = MYSTIC[record]
    assert len(data) == size
    fields = {}
    for field, (offset, length) in places.items():
        raw = data[offset:offset + length]
        # Every number in these records is a byte; every text is longer.
        if length > 1:
            fields[field] = raw[1:1 + raw[0]].decode("latin-1")
        else:
            fields[field] = raw[0]
    return fields


def mystic_chat(name, action="Main Menu", active=True, invisible=False, available=True,
                in_chat=False):
    return mystic_record("ChatRec", Active=active, Name=name, Action=action,
                         Location="Springfield", Gender=ord("M"), Age=30, Baud="TELNET",
                         Invisible=invisible, Available=available, InChat=in_chat, Room=0)


class MysticBoard(lkp_harness.Board):
    """A Mystic 1.10 board below root/mystic: mystic.dat, data/chat<N>.dat,
    temp<N>/ for each node; the door in root/door with LKHOST.CFG naming the
    Mystic root."""

    def __init__(self, root, chats, nodes=None, node=2, version="1.10 A11"):
        super().__init__(root)
        self.mystic = self.root / "mystic"
        self.data = self.mystic / "data"
        self.data.mkdir(parents=True, exist_ok=True)
        nodes = nodes if nodes is not None else len(chats)
        self.put(self.mystic / "mystic.dat", mystic_record(
            "RecConfig", DataChanged=version, SystemPath=str(self.mystic) + "/",
            DataPath=str(self.data) + "/", BBSName="Test Mystic BBS", inetTNNodes=nodes))
        for k, chat in enumerate(chats, 1):
            if chat is not None:
                self.put(self.data / ("chat%d.dat" % k), chat)
        for k in range(1, nodes + 1):
            (self.mystic / ("temp%d" % k)).mkdir(exist_ok=True)
        self.put(self.door_dir / "LKHOST.CFG", "Mystic\n%s\n" % self.mystic)
        self.config(node=node)
        # As Mystic on Linux writes it for D3: telnet, handle 0.
        self.put(self.bbs_dir / "DOOR32.SYS", lkp_harness.dos_lines(
            ["2", "0", "38400", "Mystic 1.10 A38", "2", "Alice Caller", "Alice", "20", "45",
             "1", str(node)]))

    def messages(self, node):
        """The NodeMsgRec records waiting in node n's chat.tmp."""
        path = self.mystic / ("temp%d" % node) / "chat.tmp"
        if not path.exists():
            return []
        data = path.read_bytes()
        size = MYSTIC["NodeMsgRec"][0]
        assert len(data) % size == 0, len(data)
        return [mystic_fields("NodeMsgRec", data[i:i + size]) for i in range(0, len(data), size)]


def enigma_status(lines, nodes=6, board="Test ENiGMA BBS"):
    """The Lookabout module's nodes.txt: (node, authenticated, available,
    visible, minutes, user, real name, location, activity) per line."""
    text = "LOOKABOUT-ENIGMA 1\nboard\t%s\nnodes\t%d\n" % (board, nodes)
    for fields in lines:
        text += "node\t" + "\t".join(str(int(f)) if isinstance(f, bool) else str(f)
                                     for f in fields) + "\n"
    return (text + "end\n").encode("cp437")


class EnigmaBoard(lkp_harness.Board):
    """An ENiGMA½ board seen through the Lookabout module: its directory
    root/enigma with nodes.txt and pages/; the door in root/door with
    LKHOST.CFG naming that directory; DOOR32.SYS as ENiGMA½ writes it."""

    def __init__(self, root, lines, node=2, nodes=6):
        super().__init__(root)
        self.shared = self.root / "enigma"
        self.pages = self.shared / "pages"
        self.pages.mkdir(parents=True)
        self.put(self.shared / "nodes.txt", enigma_status(lines, nodes))
        self.put(self.door_dir / "LKHOST.CFG", "ENiGMA\n%s\n" % self.shared)
        self.config(node=node)
        self.put(self.bbs_dir / "DOOR32.SYS", lkp_harness.dos_lines(
            door32(node, "ENiGMA 1/2 v0.5.0", 45, name="Alice Caller", alias="Alice")))

    def status_age(self, seconds):
        when = time.time() - seconds
        os.utime(self.shared / "nodes.txt", (when, when))
