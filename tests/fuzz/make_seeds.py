#!/usr/bin/env python3
"""Writes the seed corpora, tests/fuzz/corpus/<target>/, from the demo board's
files (examples/demo) and the shapes the unit tests use. Run it again after
changing a fixture; the seeds are small and committed."""

import pathlib
import shutil

HERE = pathlib.Path(__file__).resolve().parent
DEMO = HERE.parent.parent / "examples" / "demo"
CORPUS = HERE / "corpus"


def demo(name):
    return (DEMO / name).read_bytes()


def u16(n):
    return bytes([n & 0xFF, n >> 8 & 0xFF])


def record(name, alias):
    r = bytearray(256)
    r[: len(name)] = name
    r[200 : 200 + len(alias)] = alias
    return bytes(r)


def dos(*lines):
    """Lines as a DOS board writes them, each ending with CR LF."""
    return b"".join(line + b"\r\n" for line in lines)


def escaped(data):
    """Bytes for a target that expands 0xFE runs (fuzz::Expand): a literal
    0xFE is written 0xFE 0x00."""
    return data.replace(b"\xfe", b"\xfe\x00")


class Record:
    """An EXITINFO.BBS record built as the unit tests build theirs: every
    byte differs from its neighbours, the named fields on top."""

    def __init__(self, size):
        self.b = bytearray((i * 131 + 7) & 0xFF for i in range(size))

    def str(self, at, text):
        self.b[at] = len(text)
        self.b[at + 1 : at + 1 + len(text)] = text
        return self

    def byte(self, at, value):
        self.b[at] = value
        return self

    def u16(self, at, value):
        self.b[at : at + 2] = u16(value)
        return self

    def u32(self, at, value):
        self.b[at : at + 4] = bytes([value >> (8 * i) & 0xFF for i in range(4)])
        return self


def base_record(size):
    return (Record(size).u16(0, 38400).str(241, b"JOHN SMITH").str(277, b"Springfield, IL")
            .str(303, b"SECRET").str(319, b"217-555-9876").str(332, b"217-555-1234")
            .str(345, b"09:12").str(351, b"03/14/96").byte(360, 0x0C).u16(369, 15)
            .u16(373, 100).u16(375, 42).u16(377, 5).u16(379, 12).u16(381, 300)
            .u16(383, 1200).u16(385, 250).u16(387, 30).u16(389, 24).byte(392, 0x02)
            .str(400, b"02:00").str(420, b"14:05").u16(435, 999).u16(445, 17))


DOOR_SYS = [
    b"COM2:", b"38400", b"8", b"3", b"38400", b"Y", b"Y", b"Y", b"Y", b"JOHN SMITH",
    b"Springfield, IL", b"217-555-1234", b"217 555 9876", b"SECRET", b"100", b"42",
    b"03/14/96", b"2700", b"45", b"GR", b"24", b"N", b"1,2,3", b"2", b"12/31/99", b"17", b"Y",
    b"5", b"12", b"250", b"999999", b"05/21/70", b"C:\\RA\\MSGS", b"C:\\RA\\FILES",
    b"JANE SYSOP", b"JOHNNY", b"02:00", b"Y", b"Y", b"Y", b"7", b"0", b"01/01/96", b"14:05",
    b"09:12", b"32768", b"0", b"300", b"1200", b"Regular caller", b"0", b"15",
]
DOOR_SYS_SHORT = [b"JOHN SMITH", b"2", b"38400", b"45", b"G"]
CHAIN_TXT = [
    b"17", b"JOHNNY", b"JOHN SMITH", b"N0CALL", b"35", b"M", b"0", b"03/14/96", b"80", b"24",
    b"100", b"0", b"1", b"1", b"1", b"    2700.00", b"C:\\WWIV\\GFILES\\",
    b"C:\\WWIV\\DATA\\", b"NETLOG.DAT", b"38400", b"2", b"The Lookabout BBS",
    b"secret word", b"0", b"1", b"0", b"0", b"0", b"0", b"8N1",
]
SFDOORS_DAT = [
    b"17", b"JOHN SMITH", b"SECRET", b"JOHN", b"38400", b"2", b"45", b"600", b"C:\\SF\\",
    b"TRUE", b"100", b"5", b"12", b"0", b"845", b"0", b"FALSE", b"0", b"0", b"0", b"TRUE", b"3",
    b"4", b"2", b"0", b"0", b"0", b"250", b"300", b"1200", b"217-555-1234",
    b"SPRINGFIELD, IL", b"0",
]
CALLINFO_BBS = [
    b"JOHN SMITH", b"3", b"SPRINGFIELD, IL", b"100", b"45", b"COLOR", b"SECRET", b"17", b"30",
    b"14:05", b"03/14/96", b"ABCDEFGH", b"0", b"0", b"1", b"5", b"217-555-1234", b"01/01/96",
    b"12", b"250", b"N", b"0", b"24", b"Y", b"Y", b"N", b"8N1", b"0", b"COM2", b"0", b"38400",
]
DORINFO_DEF = [
    b"THE LOOKABOUT BBS", b"JANE", b"SYSOP", b"COM2", b"19200 BAUD,N,8,1", b" 0", b"JOHN",
    b"SMITH", b"SPRINGFIELD, IL", b"1", b"100", b"45",
]
DOOR32_SYS = [b"2", b"5", b"115200", b"Mystic 1.12 A48", b"12", b"JOHN SMITH", b"DarkStar",
              b"50", b"87", b"1", b"3"]
DOOR_CFG = [
    b"; Lookabout - who's online door, node 2", b"Node                      2",
    b"BBSDir                    C:\\RA\\NODE2", b"DoorDir                   D:\\DOORS\\LKP\\",
    b"LogFileName               LKP.LOG", b"DisableLogging",
    b"MondayPagingHours         9:00 17:00", b"WednesdayPagingHours      8:30 22",
    b"MaximumDoorTime           45", b"SysopName                 Jane Sysop",
    b"SystemName                The Lookabout BBS", b"SwappingDisable",
    b"SwappingDir               C:\\TEMP", b"SwappingNoEMS", b"LockedBPS                 57600",
    b"SerialPort                1", b"InactivityTimeout         300",
    b"PageDuration              20", b"ChatUserColour            bright white on blue",
    b"ChatSysopColour           bright red", b"FileListTitleColour       yellow",
    b"FileListNameColour        bright yellow", b"FileListSizeColour        magenta",
    b"FileListDescriptionColour cyan", b"FileListOfflineColour     red",
    b"Personality               Standard", b"NoFossil", b"PortAddress               2F8",
    b"PortIRQ                   3", b"ReceiveBuffer             4096",
    b"TransmitBuffer            2048", b"PagePromptColour          bright green",
    b"PopupMenuTitleColour      yellow on blue", b"PopupMenuBorderColour     white on blue",
    b"PopupMenuTextColour       black on white", b"PopupMenuKeyColour        bright white on red",
    b"PopupMenuHighlightColour  grey", b"PopupMenuHighKeyColour    bright cyan", b"NoFIFO",
    b"FIFOTriggerSize           8",
]
CUSTOM_CFG = [
    b"CustomFileName CUSTOM.DAT", b"CustomFileLine UserFirstName", b"CustomFileLine UserLastName",
    b"CustomFileLine Alias", b"CustomFileLine City", b"CustomFileLine Ignore",
    b"CustomFileLine ComPort", b"CustomFileLine ModemBPS", b"CustomFileLine HoursLeft",
    b"CustomFileLine MinutesLeft", b"CustomFileLine SecondsLeft", b"CustomFileLine ANSI",
    b"CustomFileLine AVATAR", b"CustomFileLine RIP", b"CustomFileLine PagePausing",
    b"CustomFileLine ScreenLength", b"CustomFileLine ScreenClearing", b"CustomFileLine Security",
    b"CustomFileLine Node", b"CustomFileLine SysopFirstName", b"CustomFileLine SysopLastName",
    b"customfileline systemname",
]
CUSTOM_DAT = [
    b"JOHN", b"SMITH", b"JOHNNY", b"SPRINGFIELD, IL", b"password here", b"2", b"14400", b"1",
    b"0:20", b"1:30", b"Yes", b"no", b"TRUE", b"N", b"25", b"no", b"100", b"4", b"JANE", b"SYSOP",
    b"The Lookabout BBS",
]
# The line keywords in slot order (bit 1 of the configuration target's flag
# byte reads one line per keyword in this order).
CUSTOM_BY_SLOT = [
    b"0", b"2", b"1", b"19200", b"no", b"JOHN SMITH", b"JOHN", b"SMITH", b"Johnny", b"1",
    b"1:30", b"5400", b"Y", b"N", b"Y", b"24", b"Y", b"100", b"SPRINGFIELD", b"3", b"JANE",
    b"JANE", b"SYSOP", b"The Lookabout BBS", b"N",
]


def seeds():
    actions = demo("LKACTION.CFG")
    log = (b"Ann Lee logged on\r\nRead mail\r\nEntered door 7\r\n"
           b"Bob Ray logged on at 12:00\r\nFile area 3\r\n")
    yield "node_dirs", "demo", demo("LKNODES.CFG")
    yield "node_dirs", "dos", b"C:\\BBS\\NODE1\\\r\nnode2\r\n\r\n/srv/bbs/node4\x1aNODE5\r\n"
    yield "node_dirs", "long", b"A" * 120 + b"\nB\n"

    yield "activity_table", "demo", actions
    yield "activity_table", "edges", (b"; comment\r\n\r\nno percent\n"
                                      b"Read mail%Reading mail\nx%\n%empty ends\nafter%x\n")
    yield "activity_table", "long", b"P" * 30 + b"%" + b"A" * 40 + b"\n" + b"y%z"
    # 200 comment lines, then entries: past the reader's buffer once expanded
    yield "activity_table", "expanded", b"; comment line\n\xfe\x10Read mail%Reading mail\n"

    yield "callers_log", "demo", actions + b"\0" + log
    yield "callers_log", "cases", (b"Read mail%Reading mail\ndoor%In a door\nDoor 7%Trade Wars\n\0"
                                   b"Ann logged\nx Door 7 door\nRead\r mail\n\x1aBob logged\n")
    yield "callers_log", "pieces", b"ab%AB\n\0" + b"x" * 98 + b"ab" + b"y" * 150 + b" logged\n"
    # one line of about 1.1 MiB after the log-on: beyond the scan's window
    yield "callers_log", "window", (b"door%In a door\n\0Ann logged\nenter door\xfe\x04z"
                                    + b"\xfe\xff" * 5 + b"\n")

    def part(data):
        return bytes([len(data) & 0xFF, len(data) >> 8]) + data
    state_log = b"Ann logged on\r\nRead mail\r\ndoor 7\r\nBob logged\r"
    state_actions = b"Read mail%Reading mail\ndoor%In a door\n\0"
    yield "scan_state", "append", (state_actions + part(b"") + part(state_log)
                                   + part(b"\x00\n Cat logged\r\nRead mail\r\n\x1a"))
    yield "scan_state", "cut", state_actions + part(b"") + part(state_log) + part(b"\x01\x40door\n")
    yield "scan_state", "rewrite", state_actions + part(b"") + part(state_log) + part(b"\x02\x10\x1a")
    yield "scan_state", "long", (state_actions + part(b"") + part(b"door\r\n\xfe\x10x\n")
                                 + part(b"\x00\xfe\x08\n"))

    yield "user_file", "exact", (bytes([7, 0]) + b"Ann Lee" + record(b"Ann Leeds", b"Leeds")
                                 + record(b"Ann Lee", b"Annie") + b"partial")
    yield "user_file", "prefix", bytes([3, 0]) + b"Bob" + record(b"Bobby", b"Bobster")
    yield "user_file", "many", (bytes([3, 0]) + b"Cat" + record(b"Zed", b"z") + b"\xfe\xff"
                                + record(b"Cat", b"Kitty"))

    yield "page_file", "two", b"\x00Ann says: hello\r\n\rBob says: hi\r\n\r"
    yield "page_file", "lower", b"\x01Ann says: one page\r\n\r"
    yield "page_file", "ctrlz", b"\x00" + b"L" * 120 + b"\r\n\rnext\x1atail\n"

    yield "who_json", "rows", (b"Test \x80BBS\0online\0" + b"Janie".ljust(22) + b"Browsing"
                               + b"\0waiting\0Waiting for call ...\0unknown\0" + b" " * 22)
    yield "who_json", "hostile", (b"<b>&\"\\\0online\0<script>\x1b[2J\x7f\xff</script>"
                                  b"\0online\0\x01\x02\"quotes\"\\")

    sysdat2 = demo("BBS/SYSDAT2.DAT")
    sysdat1 = demo("BBS/SYSDAT1.DAT")
    yield "system_locator", "demo", bytes([len(sysdat2)]) + sysdat2 + sysdat1
    yield "system_locator", "drive", bytes([81]) + (b"C:\\" + bytes(78)) + sysdat1
    yield "system_locator", "here", bytes([0x80 | 81 - 0]) + bytes(81) + sysdat1[:97]
    yield "system_locator", "short", bytes([40]) + bytes(40) + u16(3)

    yield "key_decoder", "keys", (b"\x00a\x00\r\x00\n\x00\x7f\x08\x02A\x09O\x0ax"
                                  b"\x0b\xf1\x0c\x01\x0d\x02\x18\x01\x0e\x0f\x00\x02\x00\xff")
    yield "key_decoder", "raw", b"ab\x1b[A\x1bOP\x1b[15~\r\n\r\x00\xff\xff\xff\xfb\x01\xff\xfa\x18x\xff\xf0"

    yield "host_path", "dos", b"\x00node1\\nwork\\callers.log"
    yield "host_path", "drive", b"\x01/srv/bbs\x00C:\\BBS\\MWORK\\USERS.DAT"
    yield "host_path", "native", b"\x00/tmp/../tmp/./x/"

    # Format indexes as InfoFormats() has them; bits 3-4 how the file is
    # found, bits 5-7 the node (x 5).
    node_dorinfo, dorinfo1, chain, sfdoors, door_sys, callinfo, door32 = range(7)
    yield "info_files", "dorinfo_node0", bytes([node_dorinfo]) + dos(*DORINFO_DEF)
    yield "info_files", "dorinfo1_node5", bytes([dorinfo1 | 1 << 5]) + dos(*DORINFO_DEF)
    yield "info_files", "dorinfo_letter", bytes([node_dorinfo | 2 << 5 | 1 << 3]) + dos(*DORINFO_DEF)
    yield "info_files", "chain", bytes([chain]) + dos(*CHAIN_TXT)
    yield "info_files", "sfdoors", bytes([sfdoors | 2 << 3]) + dos(*SFDOORS_DAT)
    yield "info_files", "door_sys", bytes([door_sys]) + dos(*DOOR_SYS)
    yield "info_files", "door_sys_31", bytes([door_sys | 3 << 3]) + dos(*DOOR_SYS[:31])
    yield "info_files", "door_sys_short", bytes([door_sys | 1 << 3]) + dos(*DOOR_SYS_SHORT)
    yield "info_files", "door_sys_conf", (bytes([door_sys]) + dos(*DOOR_SYS[:22])
                                          + b"1,2,\r\n3,4,\r\n5,\r\n6\r\n"
                                          + dos(*DOOR_SYS[23:31]))
    yield "info_files", "callinfo", bytes([callinfo]) + dos(*CALLINFO_BBS)
    yield "info_files", "door32", bytes([door32 | 2 << 3]) + dos(*DOOR32_SYS)
    yield "info_files", "door32_lf", (bytes([door32])
                                      + b"2\n7\n0\nSynchronet 3.19\n1\njane doe\nJaneD\n90\n60\n2\n4\n")

    yield "write_back", "door_sys", b"\x00" + dos(*DOOR_SYS)
    yield "write_back", "door_sys_31", b"\x04" + dos(*DOOR_SYS[:40])
    yield "write_back", "door_sys_short", b"\x00" + dos(*DOOR_SYS_SHORT)
    yield "write_back", "door_sys_conf", (b"\x00" + dos(*DOOR_SYS[:22]) + b"1,2,\r\n3,4,\r\n5,\r\n6\r\n"
                                          + dos(*DOOR_SYS[23:]))
    yield "write_back", "chain", b"\x01" + dos(*CHAIN_TXT)
    yield "write_back", "chain_local", b"\x05" + dos(*CHAIN_TXT[:14], b"0", *CHAIN_TXT[15:19],
                                                      b"KB", *CHAIN_TXT[20:])
    yield "write_back", "sfdoors", b"\x02" + dos(*SFDOORS_DAT)
    yield "write_back", "sfdoors_32", b"\x06" + dos(*SFDOORS_DAT[:32])

    # Flag bit 0 changes the session before the write, bit 1 an absolute
    # InfoFileDir.
    yield "exit_info", "basic", b"\x00" + escaped(bytes(base_record(476).byte(475, 1).b))
    yield "exit_info", "short_basic", b"\x02" + escaped(bytes(base_record(452).b))
    listed = base_record(700).byte(453, 0).byte(454, 3)
    for i in range(3):
        listed.str(455 + 9 * i, b"AREA%d" % i)
    yield "exit_info", "list", b"\x01" + escaped(bytes(listed.b))
    yield "exit_info", "list_deep", b"\x00" + escaped(bytes(base_record(644).byte(454, 200).b))
    extended = (base_record(1493).str(476 + 453, b"Johnny").str(476 + 489, b"Regular caller")
                .str(476 + 604, b"05/21/70").str(476 + 613, b"12/31/99").byte(476 + 622, 80))
    yield "exit_info", "extended", b"\x00" + escaped(bytes(extended.b))
    large = (Record(2363).u16(0, 38400).str(241, b"JOHN SMITH").str(277, b"Springfield, IL")
             .str(507, b"Johnny").str(628, b"217-555-9876").byte(675, 0x0C).u32(697, 70000)
             .u16(1293, 45).byte(1202, ord("M")).str(2182, b"wants to chat").byte(2263, 2)
             .byte(2276, 1))
    yield "exit_info", "large", b"\x01" + escaped(bytes(large.b))
    yield "exit_info", "large_tail", b"\x02" + escaped(bytes(large.b) + b"tail bytes")
    yield "exit_info", "too_short", b"\x00" + escaped(bytes(base_record(451).b))

    # Flag bit 0 puts CustomFileName CUSTOM.DAT first, bit 1 a CustomFileLine
    # line for each line keyword last, bit 2 a DOS path for the file.
    yield "door_config", "realistic", b"\x00" + dos(*DOOR_CFG)
    yield "door_config", "realistic_dos_path", b"\x04" + dos(*DOOR_CFG[:12])
    yield "door_config", "custom", b"\x00" + dos(*CUSTOM_CFG) + b"\0" + dos(*CUSTOM_DAT)
    yield "door_config", "custom_by_slot", b"\x03" + b"\0" + dos(*CUSTOM_BY_SLOT)
    yield "door_config", "local_first", (b"\x00" + dos(b"LocalMode", *CUSTOM_CFG[:3]) + b"\0"
                                         + dos(*CUSTOM_DAT[:2]))
    yield "door_config", "edges", (b"\x01" + dos(b"  node\t\t 12 ; comment", b"PortAddress 0x3F8",
                                                 b"ChatUserColour flashing BRIGHT green ON red",
                                                 b"BBSDir " + b"D" * 60, b"X" * 300,
                                                 b"CustomFileLine SystemName")
                                   + b"\0" + b"S" * 300 + b"\r\n")

    # The Lookabout module's nodes.txt on an ENiGMA½ board.
    status = (b"LOOKABOUT-ENIGMA 1\nboard\tTest ENiGMA BBS\nnodes\t6\n"
              b"node\t1\t1\t1\t1\t12\tSam\tSam Sysop\tZ\x81rich\tMain Menu\n"
              b"node\t3\t0\t1\t1\t0\t\t\t\tLogin\n"
              b"node\t4\t1\t0\t0\t5\tHidden\t\t\tChat\nend\n")
    yield "enigma_files", "status", status
    yield "enigma_files", "empty_board", b"LOOKABOUT-ENIGMA 1\nboard\t\nnodes\t8\nend\n"


def main():
    if CORPUS.exists():
        shutil.rmtree(CORPUS)
    for target, name, data in seeds():
        d = CORPUS / target
        d.mkdir(parents=True, exist_ok=True)
        (d / name).write_bytes(data)


if __name__ == "__main__":
    main()
