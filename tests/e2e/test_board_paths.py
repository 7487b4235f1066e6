"""Boards laid out as sysops lay them out on Linux: DOS names in either case,
node directories and BBSDir written DOS-style or as native paths."""

import unittest

from lkp_harness import DoorTestCase, WAITING_FOR_CALL

SYSTEM = "Case Test BBS"


class BoardPaths(DoorTestCase):

    def assertNodeRow(self, door, k, text):
        self.assertText(door.screen, 8 + k, 21, text, 10)

    def test_upper_and_lower_case_trees(self):
        for lower in (False, True):
            with self.subTest(lower_case=lower):
                board = self.board("lower" if lower else "upper", lower=lower)
                board.callers_log(board.node_dir(1), ["JANE DOE logged on at 10:00",
                                                      "JANE DOE entered the File Area"])
                board.node_dir(2).mkdir()
                # The sysop writes the names in capitals whatever is on disk.
                board.nodes(["%s/NODE1" % board.root, "%s/NODE2" % board.root])
                board.actions(["File Area%Browsing files"])
                board.config()
                board.dorinfo(system=SYSTEM)
                board.sysdat(2)
                door = self.start_at_prompt(board)
                self.assertFrame(door.screen, 2, SYSTEM)
                self.assertNodeRow(door, 1, "JANE DOE".ljust(22) + "Browsing files")
                self.assertNodeRow(door, 2, WAITING_FOR_CALL)

    def test_node_directory_forms(self):
        board = self.board()
        drive_c = board.root / "drive_c"
        lines_and_dirs = [
            ("NODE1", board.door_dir / "NODE1"),                 # relative
            (".\\node2", board.door_dir / "NODE2"),              # relative, DOS-style
            ("C:\\BOARD\\NODE3", drive_c / "board" / "Node3"),  # drive letter
            (str(board.root / "node4"), board.root / "node4"),   # native absolute
            (str(board.root / "missing"), None),
        ]
        callers = ["ALICE ONE", "BOB TWO", "CAROL THREE", "DAVE FOUR"]
        for (_, directory), name in zip(lines_and_dirs, callers):
            board.callers_log(directory, ["%s logged on at 09:00" % name])
        board.nodes([line for line, _ in lines_and_dirs])
        board.actions(["File Area%Browsing files"])
        board.config()
        board.dorinfo(system=SYSTEM)
        board.sysdat(5)
        door = self.start_at_prompt(board, env={"DOSDRIVE_C": str(drive_c)})
        self.assertFrame(door.screen, 5, SYSTEM)
        for k, name in enumerate(callers, 1):
            self.assertNodeRow(door, k, name.ljust(22))
        self.assertNodeRow(door, 5, WAITING_FOR_CALL)

    def test_bbs_dir_forms(self):
        cases = [
            # BBSDir as written, environment
            ("{root}/bbs/", {}),
            ("{root}/bbs", {}),
            ("{root}/BBS", {}),
            ("C:\\BBS", {"DOSDRIVE_C": "{root}"}),
            ("c:\\bbs\\", {"DOSDRIVE_C": "{root}"}),
        ]
        for i, (bbs_dir, env) in enumerate(cases):
            with self.subTest(bbs_dir=bbs_dir):
                board = self.board("b%d" % i).standard(node_count=4, system=SYSTEM)
                root = str(board.root)
                board.config(bbs_dir=bbs_dir.format(root=root))
                door = self.start_at_prompt(
                    board, env={k: v.format(root=root) for k, v in env.items()})
                self.assertFrame(door.screen, 4, SYSTEM)


if __name__ == "__main__":
    unittest.main()
