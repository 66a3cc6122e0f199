#!/usr/bin/env python3
"""The Windows editor under Wine on a display of its own (Xvfb): at each screen DPI set through
Wine's LogPixels setting (96, 144, 192), win_editor_tests checks the window's size when it opens
and after its first redraw tick, and drags the BASS knob with posted mouse messages.

Usage: editor_under_wine.py WINE_RUN WINE_PREFIX WIN_EDITOR_TESTS_EXE"""
import os
import subprocess
import sys
import tempfile
import unittest

WINE_RUN, PREFIX, TESTS = sys.argv[1:4]
del sys.argv[1:4]


def run_wine(args, env):
    """(status, output) of a Windows program. Output goes through a file, not a pipe: Wine's
    background processes inherit the program's handles and would hold a pipe open."""
    with tempfile.TemporaryFile() as out:
        status = subprocess.run([WINE_RUN, PREFIX] + args, stdout=out, stderr=subprocess.STDOUT,
                                env=env, timeout=300).returncode
        out.seek(0)
        return status, out.read().decode(errors="replace")


def set_log_pixels(dpi, env):
    # The system DPI as winecfg stores it, read by each program as it starts.
    for key in (r"HKCU\Control Panel\Desktop", r"HKCC\Software\Fonts"):
        status, output = run_wine(["reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD",
                                   "/d", str(dpi), "/f"], env)
        if status != 0:
            raise RuntimeError(output)


class EditorUnderWine(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # -displayfd: Xvfb picks a free display and writes its number when it is ready.
        read_end, write_end = os.pipe()
        cls.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp",
                                     "-screen", "0", "1600x1200x24"], pass_fds=(write_end,),
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            cls.xvfb.kill()
            raise RuntimeError("Xvfb did not start")
        cls.env = dict(os.environ, DISPLAY=":" + number)

    @classmethod
    def tearDownClass(cls):
        set_log_pixels(96, cls.env)
        cls.xvfb.terminate()
        cls.xvfb.wait()

    def test_sizes_and_drags_at_each_dpi(self):
        for dpi in (96, 144, 192):
            with self.subTest(dpi=dpi):
                set_log_pixels(dpi, self.env)
                status, output = run_wine([TESTS, "--gtest_brief=1"],
                                          dict(self.env, GRINDL_EXPECTED_DPI=str(dpi)))
                self.assertEqual(status, 0, output)


if __name__ == "__main__":
    unittest.main(verbosity=2)
