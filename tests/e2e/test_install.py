"""make install and make uninstall: what the build installs is what its
manifest lists, lkp(1) names where the samples went, and uninstalling
leaves no file and no documentation folder behind."""

import os
import subprocess
import tempfile
import unittest
from pathlib import Path

from lkp_harness import REPO, lkp_binary


class InstallAndUninstall(unittest.TestCase):

    def test_uninstall_removes_everything_install_wrote(self):
        build = Path(lkp_binary()).resolve().parent
        with tempfile.TemporaryDirectory(prefix="lkp-install-") as tmp:
            prefix = Path(tmp) / "opt lookabout"
            # A component of its own keeps the build's install_manifest.txt,
            # which make uninstall reads, as the sysop's make install left it.
            manifest = build / "install_manifest_Unspecified.txt"
            subprocess.run(["cmake", "--install", str(build), "--prefix", str(prefix),
                            "--component", "Unspecified"], check=True,
                           stdout=subprocess.DEVNULL, timeout=60)
            listed = sorted(manifest.read_text().splitlines())
            installed = sorted(str(p) for p in prefix.rglob("*") if not p.is_dir())
            self.assertEqual(installed, listed)
            for name in ("bin/lkp", "bin/lkpcheck", "share/man/man1/lkp.1",
                         "share/doc/lookabout/examples/telnet/lookabout-telnet",
                         "share/doc/lookabout/enigma/lookabout/lookabout.js"):
                self.assertIn(str(prefix / name), listed)
            self.assertIn(str(prefix / "share/doc/lookabout/examples"),
                          (prefix / "share/man/man1/lkp.1").read_text())
            self.assertTrue(os.access(prefix / "share/doc/lookabout/examples/telnet/"
                                      "lookabout-telnet", os.X_OK))

            subprocess.run([str(REPO / "tools" / "uninstall.sh"), str(manifest)], check=True,
                           stdout=subprocess.DEVNULL, timeout=30)
            manifest.unlink()
            self.assertEqual([str(p) for p in prefix.rglob("*") if not p.is_dir()], [])
            self.assertFalse((prefix / "share" / "doc" / "lookabout").exists())


if __name__ == "__main__":
    unittest.main()
