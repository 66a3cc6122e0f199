#!/usr/bin/env python3
"""The command-line behaviour of grindl, one table run against either platform's tool:

  cli_table.py linux GRINDL              the Linux tool (libsndfile)
  cli_table.py linux-wav GRINDL_WAV      the Linux tool over our WAV code (as on Windows)
  cli_table.py windows WINE_RUN WINE_PREFIX GRINDL.EXE

Each row makes its files in a scratch folder, runs the tool there and checks the status, the
first line of what it said on stderr, and what is in the folder afterwards. A row that a platform
decides differently says so in the row (`on`), and one it cannot run at all names why (`skip`).
WAV inputs are made here, byte by byte, so both tools read the same headers."""
import array
import math
import os
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest

PLATFORM = sys.argv[1]
# What a row's `on` and `skip` may name: the system, and the audio files' code.
TAGS = {"linux": ["linux", "sndfile"], "linux-wav": ["linux", "wav"],
        "windows": ["windows", "wav"]}[PLATFORM]
if PLATFORM != "windows":
    TOOL = [sys.argv[2]]
    del sys.argv[1:3]
else:
    TOOL = [sys.argv[2], sys.argv[3], sys.argv[4]]
    del sys.argv[1:5]


# ---- WAV files, written here so that the tables do not depend on the tool's own writer.

def fmt_chunk(tag=3, channels=1, rate=48000, bits=32, block=None, extensible_tail=None):
    block = channels * bits // 8 if block is None else block
    body = struct.pack("<HHIIHH", tag, channels, rate, rate * block, block, bits)
    if extensible_tail is not None:
        body += struct.pack("<HHI", 22, bits, 0) + extensible_tail
    return b"fmt " + struct.pack("<I", len(body)) + body


def samples(frames, channels=1):
    return b"".join(struct.pack("<f", 0.3 * ((i % 40) / 20.0 - 1.0)) for i in range(frames * channels))


def data_chunk(frames=480, size=None, channels=1):
    payload = samples(frames, channels)
    return b"data" + struct.pack("<I", len(payload) if size is None else size) + payload


def chunk(cid, size, payload=b""):
    return cid + struct.pack("<I", size) + payload


def riff(*chunks):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


GUID_TAIL = bytes.fromhex("000000001000800000aa00389b71")
FLOAT_GUID = struct.pack("<H", 3) + GUID_TAIL
WRONG_GUID = struct.pack("<H", 3) + bytes.fromhex("00000000100080000000000000ff")


def wav(frames=480, channels=1, rate=48000):
    return riff(fmt_chunk(channels=channels, rate=rate), data_chunk(frames, channels=channels))


def frames_in(path):
    """Frames in a float or PCM WAV the tool wrote (from its fmt and data chunks)."""
    with open(path, "rb") as f:
        d = f.read()
    pos, block = 12, 0
    while pos + 8 <= len(d):
        cid, size = d[pos:pos + 4], struct.unpack_from("<I", d, pos + 4)[0]
        if cid == b"fmt ":
            block = struct.unpack_from("<H", d, pos + 20)[0]
        if cid == b"data":
            return size // block
        pos += 8 + size + (size & 1)
    return None


# ---- The rows.

# A row: args (file names relative to the scratch folder), files to make first (name: bytes, or
# None for a folder, or ("link", target)), the status, a piece of the first stderr line, and what
# must hold after. `on` gives per-platform changes to the expectation; `skip` the platforms that
# have no such thing, and why.
LONG = "n" * 200 + ".wav"
ROWS = [
    # Sample rates, at both ends of what the pedal takes (the same check on both platforms).
    dict(name="rate above 768 kHz", files={"in.wav": wav(rate=1000000)},
         args=["render", "in.wav", "out.wav"], status=1, err="the pedal needs at most 768000 Hz",
         absent=["out.wav"]),
    dict(name="rate at 768 kHz", files={"in.wav": wav(rate=768000)},
         args=["render", "-q", "in.wav", "out.wav"], status=0, frames={"out.wav": 480}),
    dict(name="rate below 1 kHz", files={"in.wav": wav(rate=999)},
         args=["render", "in.wav", "out.wav"], status=1, err="the pedal needs at least 1000 Hz",
         absent=["out.wav"]),
    # Output targets that are not regular files, and an output that is the input.
    dict(name="output is a folder", files={"in.wav": wav(), "out.wav": None, "out.wav/keep": b"k"},
         args=["render", "in.wav", "out.wav"], status=1, err="it is a folder",
         same={"out.wav/keep": b"k"}),
    dict(name="output is a link to a file", files={"in.wav": wav(), "real.wav": b"old",
                                                   "link.wav": ("link", "real.wav")},
         args=["render", "-q", "in.wav", "link.wav"], status=0, frames={"real.wav": 480},
         links=["link.wav"],
         skip={"windows": "Wine shows a Unix symbolic link to Windows programs as the file it names"}),
    dict(name="output is the input", files={"in.wav": wav()},
         args=["render", "in.wav", "in.wav"], status=1, err="is the same file as INPUT",
         same={"in.wav": wav()}),
    dict(name="output is a device", files={"in.wav": wav()},
         args=["render", "in.wav", "/dev/null"], status=1, err="it is a device",
         skip={"windows": "no device nodes in the Windows file system"}),
    # Usage errors: status 2 and one line saying what is wrong.
    dict(name="no subcommand", files={}, args=[], status=2, err="a subcommand is missing"),
    dict(name="unknown subcommand", files={}, args=["bogus"], status=2,
         err="unknown subcommand 'bogus'"),
    dict(name="render without output", files={"in.wav": wav()}, args=["render", "in.wav"],
         status=2, err="render needs INPUT and OUTPUT"),
    dict(name="drive out of range", files={"in.wav": wav()},
         args=["render", "--drive", "11", "in.wav", "out.wav"], status=2,
         err="--drive/--gain '11': expected a number from 0 to 10", absent=["out.wav"]),
    dict(name="unknown sample format", files={"in.wav": wav()},
         args=["render", "--format", "mp3", "in.wav", "out.wav"], status=2,
         err="--format 'mp3': expected one of", absent=["out.wav"]),
    dict(name="output type the platform does not write", files={"in.wav": wav()},
         args=["render", "-q", "in.wav", "out.flac"], status=0, exists=["out.flac"],
         on={"wav": dict(status=2, err="this grindl writes WAV files only (.wav, .rf64)",
                             exists=[], absent=["out.flac"])}),
    # Presets and panel words.
    dict(name="preset by name", files={"in.wav": wav()},
         args=["render", "-q", "--preset", "crunch", "in.wav", "out.wav"], status=0,
         frames={"out.wav": 480}),
    dict(name="unknown preset", files={"in.wav": wav()},
         args=["render", "--preset", "nosuch", "in.wav", "out.wav"], status=2,
         err="--preset 'nosuch'", absent=["out.wav"]),
    dict(name="panel words", files={"in.wav": wav()},
         args=["render", "-q", "--model", "krevo", "--footswitch", "on", "--pre-tone", "3",
               "in.wav", "out.wav"], status=0, frames={"out.wav": 480}),
    dict(name="footswitch word unknown", files={"in.wav": wav()},
         args=["render", "--footswitch", "maybe", "in.wav", "out.wav"], status=2,
         err="--footswitch 'maybe': expected on or off"),
    # The batch planner: nothing is rendered when an output would be an input or two inputs
    # would go to one output.
    dict(name="batch into the inputs' folder", files={"a.wav": wav(), "b.wav": wav(200)},
         args=["render", "--out-dir", ".", "a.wav", "b.wav"], status=1,
         err="that is the input", same={"a.wav": wav(), "b.wav": wav(200)}),
    dict(name="batch with two inputs of one name", files={"x": None, "x/a.wav": wav(), "y": None,
                                                          "y/a.wav": wav(100)},
         args=["render", "--out-dir", "out", "x/a.wav", "y/a.wav"], status=1,
         err="would both go to", absent=["out/a.wav"]),
    dict(name="batch", files={"a.wav": wav(), "b.wav": wav(300, channels=2)},
         args=["render", "-q", "--jobs", "2", "--out-dir", "out", "a.wav", "b.wav"], status=0,
         frames={"out/a.wav": 480, "out/b.wav": 300}),
    # WAV headers, as libsndfile decides them.
    dict(name="wav: unknown chunk of size 0xFFFFFFF8",
         files={"in.wav": riff(fmt_chunk(), chunk(b"junk", 0xFFFFFFF8, b"\0" * 16), data_chunk())},
         args=["render", "in.wav", "out.wav"], status=1, err="cannot read 'in.wav'",
         absent=["out.wav"]),
    dict(name="wav: data size 0 is read to the end",
         files={"in.wav": riff(fmt_chunk(), data_chunk(size=0))},
         args=["render", "-q", "in.wav", "out.wav"], status=0, err="does not say how long it is",
         frames={"out.wav": 480}),
    dict(name="wav: data size 0xFFFFFFFF is read to the end",
         files={"in.wav": riff(fmt_chunk(), data_chunk(size=0xFFFFFFFF))},
         args=["render", "-q", "in.wav", "out.wav"], status=0, err="does not say how long it is",
         frames={"out.wav": 480}),
    dict(name="wav: junk chunk of size 0xFFFFFFFF",
         files={"in.wav": riff(fmt_chunk(), chunk(b"JUNK", 0xFFFFFFFF, b"\0" * 16), data_chunk())},
         args=["render", "in.wav", "out.wav"], status=1, err="cannot read 'in.wav'",
         absent=["out.wav"]),
    dict(name="wav: block align disagreeing with the format",
         files={"in.wav": riff(fmt_chunk(block=8), data_chunk())},
         args=["render", "-q", "in.wav", "out.wav"], status=0, frames={"out.wav": 480}),
    dict(name="wav: two fmt chunks",
         files={"in.wav": riff(fmt_chunk(), fmt_chunk(rate=44100), data_chunk())},
         args=["render", "in.wav", "out.wav"], status=1, err="cannot read 'in.wav'",
         absent=["out.wav"]),
    dict(name="wav: two data chunks",
         files={"in.wav": riff(fmt_chunk(), data_chunk(50), data_chunk(100))},
         args=["render", "in.wav", "out.wav"], status=1, err="cannot read 'in.wav'",
         absent=["out.wav"]),
    dict(name="wav: extensible with the float sub-format",
         files={"in.wav": riff(fmt_chunk(tag=0xFFFE, extensible_tail=FLOAT_GUID), data_chunk())},
         args=["render", "-q", "in.wav", "out.wav"], status=0, frames={"out.wav": 480}),
    dict(name="wav: extensible with a wrong sub-format GUID",
         files={"in.wav": riff(fmt_chunk(tag=0xFFFE, extensible_tail=WRONG_GUID), data_chunk())},
         args=["render", "in.wav", "out.wav"], status=1, err="cannot read 'in.wav'",
         absent=["out.wav"]),
    dict(name="wav: data cut off", files={"in.wav": riff(fmt_chunk(), data_chunk(100, size=4000))},
         args=["render", "-q", "in.wav", "out.wav"], status=0, err="ends early: read 100 of the 1000",
         frames={"out.wav": 100}),
    dict(name="wav: not a WAV file", files={"in.wav": b"RIFF\0\0\0\0AVI "},
         args=["render", "in.wav", "out.wav"], status=1, err="cannot read 'in.wav'",
         absent=["out.wav"]),
    # Names as users type them.
    dict(name="non-ASCII names", files={"café.wav": wav()},
         args=["render", "-q", "café.wav", "日本語.wav"], status=0, frames={"日本語.wav": 480}),
    dict(name="non-ASCII batch", files={"日本語.wav": wav()},
         args=["render", "-q", "--out-dir", "sortie é", "日本語.wav"], status=0,
         frames={"sortie é/日本語.wav": 480}),
    dict(name="long names", files={LONG: wav()},
         args=["render", "-q", LONG, "x" + LONG], status=0, frames={"x" + LONG: 480}),
    dict(name="reserved device name", files={"in.wav": wav()},
         args=["render", "-q", "in.wav", "COM1.wav"], status=0, frames={"COM1.wav": 480},
         on={"windows": dict(status=1, err="COM1 is the name of a device on Windows", frames={})}),
    dict(name="settings saved under a non-ASCII name", files={"in.wav": wav()},
         args=["render", "-q", "--save-state", "réglages.settings", "in.wav", "out.wav"],
         status=0, exists=["réglages.settings"], frames={"out.wav": 480}),
]


class Scratch:
    def __init__(self):
        self.dir = tempfile.TemporaryDirectory(prefix="grindl-table-")
        self.root = self.dir.name

    def path(self, name):
        return os.path.join(self.root, name)

    def make(self, files):
        for name, content in files.items():
            if content is None:
                os.makedirs(self.path(name), exist_ok=True)
            elif isinstance(content, tuple):
                os.symlink(content[1], self.path(name))
            else:
                os.makedirs(os.path.dirname(self.path(name)), exist_ok=True)
                with open(self.path(name), "wb") as f:
                    f.write(content)

    def listing(self):
        found = set()
        for folder, dirs, names in os.walk(self.root):
            for n in dirs + names:
                found.add(os.path.relpath(os.path.join(folder, n), self.root))
        return found


def run_tool(cwd, args):
    # Output through files, not pipes: Wine's background processes inherit the program's handles
    # and would hold a pipe open until they end.
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        status = subprocess.run(TOOL + args, cwd=cwd, stdout=out, stderr=err, timeout=120).returncode
        err.seek(0)
        return status, err.read().decode("utf-8", "replace")


class Table(unittest.TestCase):
    def test_rows(self):
        for row in ROWS:
            with self.subTest(row=row["name"]):
                if any(tag in row.get("skip", {}) for tag in TAGS):
                    continue
                expect = dict(row)
                for tag in TAGS:
                    expect.update(row.get("on", {}).get(tag, {}))
                scratch = Scratch()
                scratch.make(row["files"])
                before = scratch.listing()
                status, err = run_tool(scratch.root, row["args"])
                self.assertEqual(status, expect["status"], err)
                lines = err.splitlines()
                if "err" in expect:
                    self.assertTrue(lines, "nothing said on stderr")
                    self.assertIn(expect["err"], lines[0])
                for name, count in expect.get("frames", {}).items():
                    self.assertEqual(frames_in(scratch.path(name)), count, name)
                for name in expect.get("exists", []):
                    self.assertTrue(os.path.exists(scratch.path(name)), name)
                for name in expect.get("absent", []):
                    self.assertFalse(os.path.exists(scratch.path(name)), name)
                for name, content in expect.get("same", {}).items():
                    with open(scratch.path(name), "rb") as f:
                        self.assertEqual(f.read(), content, name)
                for name in expect.get("links", []):
                    self.assertTrue(os.path.islink(scratch.path(name)), name)
                # Nothing else left behind: no temporary file, hidden or not.
                made = set(expect.get("frames", {})) | set(expect.get("exists", []))
                extra = {n for n in scratch.listing() - before
                         if not any(n == m or m.startswith(n + os.sep) for m in made)}
                self.assertEqual(extra, set())
                scratch.dir.cleanup()

    def test_interrupt_leaves_no_temporary_file(self):
        # Linux: SIGINT ends the tool through its signal handler. Windows: Wine turns SIGINT into
        # Ctrl-C for the console control handler, which stops the writer, removes its temporary
        # file and ends the process with 130.
        scratch = Scratch()
        frames = 48000 * 120
        audio = array.array("f", [0.3 * math.sin(0.05 * i) for i in range(frames)]).tobytes()
        scratch.make({"in.wav": riff(fmt_chunk(), b"data" + struct.pack("<I", len(audio)) + audio)})
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            tool = subprocess.Popen(TOOL + ["render", "-q", "--oversample", "8", "in.wav", "out.wav"],
                                    cwd=scratch.root, stdout=out, stderr=err)
            deadline = time.monotonic() + 60
            while not any(n.startswith(".out.wav") for n in os.listdir(scratch.root)):
                self.assertIsNone(tool.poll(), "finished before it could be interrupted")
                self.assertLess(time.monotonic(), deadline)
                time.sleep(0.02)
            tool.send_signal(signal.SIGINT)
            status = tool.wait(timeout=60)
        self.assertIn(status, (130, -signal.SIGINT))
        self.assertEqual(sorted(os.listdir(scratch.root)), ["in.wav"])
        scratch.dir.cleanup()

    def test_help_lists_the_platform_commands(self):
        with tempfile.TemporaryDirectory() as tmp:
            with tempfile.TemporaryFile() as out:
                subprocess.run(TOOL + ["--help"], cwd=tmp, stdout=out, check=True, timeout=60)
                out.seek(0)
                text = out.read().decode()
        commands = [l.split()[0] for l in text.split("Subcommands:")[1].split("Examples:")[0]
                    .splitlines() if l.startswith("  ") and l.strip()]
        # The same commands on both platforms but live, which Windows does not have yet.
        expected = ["info", "render", "demo", "describe", "editor", "live", "plot"]
        if PLATFORM == "windows":
            expected.remove("live")
        self.assertEqual(commands, expected)
        self.assertIn("Examples:", text)

    def test_info_names_where_it_looked(self):
        with tempfile.TemporaryDirectory() as tmp:
            with tempfile.TemporaryFile() as out:
                subprocess.run(TOOL + ["info"], cwd=tmp, stdout=out, check=True, timeout=60)
                out.seek(0)
                text = out.read().decode()
        self.assertNotIn("looked at )", text)
        self.assertIn("grindl.lv2", text)


if __name__ == "__main__":
    unittest.main(verbosity=2)
