#!/usr/bin/env python3
"""The Windows build against the Linux build, byte for byte:

- grindl.exe render equals Linux grindl render for a table of cases (every model, mono and
  stereo, knob settings, oversampling, block sizes, input and output sample formats); the one
  field allowed to differ is the PEAK chunk's time stamp (the second the file was written);
- the module driven through the small host with its knobs moving between blocks (both channel
  configurations, every model) gives the same samples and state chunks (grindl_module_trace);
- state chunks saved by one build load in the other and read back unchanged;
- grindl.exe describe prints what Linux grindl describe prints (but for the module's path);
- a batch render (--out-dir, several jobs) and the demo write the same files, byte for byte but
  for the PEAK time stamp;
- the editor's screenshot at 96 and 144 DPI matches the Linux panel's within the difference of
  two rasterisers: compared in 4 x 4 pixel blocks, so that edges drawn a little softer or sharper
  cancel out while a knob showing another frame (a pointer 5 degrees off) does not;
- grindl.exe plot draws each picture as Linux grindl plot does, within the same difference over
  8 x 8 blocks: Wine's GDI+ draws lines without anti-aliasing, and a line of one pixel one pixel
  right of or below cairo's, which 8 x 8 blocks absorb while a curve missing or out of place
  (2.5 pixels wide) does not;
- grindl.exe writes a screenshot or a plot over nothing but a PNG picture.

Usage: compare_with_linux.py LINUX_BUILD WINDOWS_BUILD WINE_RUN WINE_PREFIX"""
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

LINUX, WINDOWS, WINE_RUN, PREFIX = sys.argv[1:5]
del sys.argv[1:5]


def linux(*args):
    return subprocess.run(list(args), check=True, capture_output=True).stdout


def windows(*args):
    # Output through files, not pipes: Wine's background processes inherit the program's handles
    # and would hold a pipe open until they end.
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        run = subprocess.run([WINE_RUN, PREFIX] + list(args), stdout=out, stderr=err)
        out.seek(0)
        err.seek(0)
        if run.returncode != 0:
            raise AssertionError(f"{' '.join(args)}: status {run.returncode}\n{err.read().decode()}")
        return out.read()


LINUX_GRINDL = os.path.join(LINUX, "cli", "grindl")
LINUX_MODULE = os.path.join(LINUX, "host", "Grindl.so")
LINUX_TRACE = os.path.join(LINUX, "tests", "windows", "grindl_module_trace")
WIN_GRINDL = os.path.join(WINDOWS, "windows", "grindl.exe")
WIN_MODULE = os.path.join(WINDOWS, "windows", "Grindl.dll")
WIN_TRACE = os.path.join(WINDOWS, "windows", "grindl_module_trace.exe")

CHUNK_BYTES = 68


class Lcg:
    """Noise from integer arithmetic alone."""

    def __init__(self, seed):
        self.state = seed

    def next(self):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return self.state / 0x40000000 - 1.0


def write_wav(path, channels, rate, fmt, frames):
    """A WAV file of noise and a sawtooth: fmt is ('pcm', 16|24) or ('float', 32|64)."""
    kind, bits = fmt
    noise = [Lcg(99 + c) for c in range(channels)]
    data = bytearray()
    for i in range(frames):
        for c in range(channels):
            x = 0.45 * noise[c].next() + 0.4 * ((i % 90) / 45.0 - 1.0)
            if kind == "float":
                data += struct.pack("<f" if bits == 32 else "<d", x)
            else:
                v = max(-(1 << (bits - 1)), min((1 << (bits - 1)) - 1, int(x * (1 << (bits - 1)))))
                data += v.to_bytes(bits // 8, "little", signed=True)
    tag = 3 if kind == "float" else 1
    block = channels * bits // 8
    fmt_chunk = struct.pack("<HHIIHH", tag, channels, rate, rate * block, block, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", 16) + fmt_chunk + b"data" + struct.pack("<I", len(data)) + data
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def without_peak_time(wav):
    """The file's bytes with the PEAK chunk's time stamp (its second word) zeroed."""
    out = bytearray(wav)
    pos = 12
    while pos + 8 <= len(out):
        cid, size = out[pos:pos + 4], struct.unpack_from("<I", out, pos + 4)[0]
        if cid == b"PEAK":
            out[pos + 12:pos + 16] = b"\0\0\0\0"
        if cid == b"data":
            break
        pos += 8 + size + (size & 1)
    return bytes(out)


def read_png(path):
    """(width, height, rows of RGB values) of an 8-bit RGB or RGBA, non-interlaced PNG."""
    with open(path, "rb") as f:
        data = f.read()
    pos, idat = 8, b""
    while pos < len(data):
        size, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + size]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, path
        elif kind == b"IDAT":
            idat += body
        pos += 12 + size
    bpp = 3 if colour == 2 else 4
    raw, stride, rows, prev, i = zlib.decompress(idat), width * bpp, [], bytearray(width * bpp), 0
    for _ in range(height):
        kind, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([line[k + ch] for k in range(0, stride, bpp) for ch in range(3)])
        prev = line
    return width, height, rows


def block_means(width, height, rows, n):
    """Mean of each colour channel over each n x n block."""
    means = []
    for by in range(height // n):
        for bx in range(width // n):
            for ch in range(3):
                total = sum(rows[by * n + y][(bx * n + x) * 3 + ch] for y in range(n) for x in range(n))
                means.append(total / (n * n))
    return means


# The largest difference allowed between the two panels' 4 x 4 block means (0 to 255). GDI+ and
# cairo scale the pictures with different filters: edges differ by up to about 30; a knob one
# frame off differs by about 90.
BLOCK_TOLERANCE = 48

# Input (channels, rate, format), then the render options.
RENDER_CASES = [
    ((1, 48000, ("float", 32)), ["--model", "TAVIK", "--gain", "3"]),
    ((2, 48000, ("float", 32)), ["--model", "BORGUL", "--gain", "8", "--tone", "2", "--treble", "9"]),
    ((1, 44100, ("pcm", 16)), ["--model", "HALVERDUN", "--bass", "9.5", "--out", "7"]),
    ((2, 44100, ("pcm", 24)), ["--model", "MOSSEL", "--gain", "10", "--oversample", "8"]),
    ((1, 96000, ("float", 64)), ["--model", "KREVO", "--gain", "6", "--oversample", "8", "--block", "37"]),
    ((2, 48000, ("float", 32)), ["--model", "KREVO", "--gain", "4.4", "--format", "pcm16"]),
    ((1, 48000, ("float", 32)), ["--model", "BORGUL", "--oversample", "2", "--format", "pcm24"]),
    ((2, 22050, ("pcm", 16)), ["--model", "HALVERDUN", "--oversample", "4", "--format", "pcm32"]),
    ((2, 48000, ("float", 32)), ["--model", "TAVIK", "--gain", "9", "--format", "double", "--block", "1"]),
    ((1, 48000, ("float", 32)), ["--model", "MOSSEL", "--bypass", "0"]),
]


class SameAsLinux(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def assertSameBytes(self, got, expected):
        self.assertEqual(len(got), len(expected))
        if got != expected:
            first = next(k for k in range(len(got)) if got[k] != expected[k])
            self.fail(f"first difference at byte {first} of {len(got)}")

    def path(self, name):
        return os.path.join(self.tmp.name, name)

    def test_render_same_bytes(self):
        for i, ((channels, rate, fmt), options) in enumerate(RENDER_CASES):
            with self.subTest(case=i, options=" ".join(options)):
                source = self.path(f"in{i}.wav")
                write_wav(source, channels, rate, fmt, 6000 + 37 * i)
                ours, theirs = self.path(f"win{i}.wav"), self.path(f"linux{i}.wav")
                linux(LINUX_GRINDL, "render", source, theirs, "-q", *options)
                windows(WIN_GRINDL, "render", source, ours, "-q", *options)
                with open(theirs, "rb") as f:
                    expected = f.read()
                with open(ours, "rb") as f:
                    got = f.read()
                self.assertSameBytes(without_peak_time(got), without_peak_time(expected))

    def assertSameFolders(self, ours, theirs):
        names = sorted(os.listdir(theirs))
        self.assertEqual(sorted(os.listdir(ours)), names)
        for name in names:
            with self.subTest(file=name):
                with open(os.path.join(ours, name), "rb") as f:
                    got = f.read()
                with open(os.path.join(theirs, name), "rb") as f:
                    expected = f.read()
                self.assertSameBytes(without_peak_time(got), without_peak_time(expected))

    def test_batch_same_bytes(self):
        sources = []
        for i, ((channels, rate, fmt), _) in enumerate(RENDER_CASES[:4]):
            sources.append(self.path(f"take{i}.wav"))
            write_wav(sources[-1], channels, rate, fmt, 5000 + 11 * i)
        options = ["-q", "--model", "MOSSEL", "--oversample", "2", "--jobs", "3"]
        linux(LINUX_GRINDL, "render", *options, "--out-dir", self.path("batch-linux"), *sources)
        windows(WIN_GRINDL, "render", *options, "--out-dir", self.path("batch-win"), *sources)
        self.assertSameFolders(self.path("batch-win"), self.path("batch-linux"))

    def test_demo_same_bytes(self):
        linux(LINUX_GRINDL, "demo", "-q", "--drive", "7", self.path("demo-linux"))
        windows(WIN_GRINDL, "demo", "-q", "--drive", "7", self.path("demo-win"))
        self.assertSameFolders(self.path("demo-win"), self.path("demo-linux"))

    def test_module_with_moving_knobs_same_samples_and_chunks(self):
        linux(LINUX_TRACE, LINUX_MODULE, "trace", self.path("linux.trace"))
        windows(WIN_TRACE, WIN_MODULE, "trace", self.path("win.trace"))
        with open(self.path("linux.trace"), "rb") as f:
            expected = f.read()
        with open(self.path("win.trace"), "rb") as f:
            got = f.read()
        self.assertGreater(len(expected), 10 * CHUNK_BYTES)
        self.assertSameBytes(got, expected)

    def test_state_chunks_load_across_and_back(self):
        # The state a Linux host saved after moving the knobs, and one with an editor block.
        linux(LINUX_TRACE, LINUX_MODULE, "trace", self.path("chunks.trace"))
        with open(self.path("chunks.trace"), "rb") as f:
            saved = f.read()[-CHUNK_BYTES:]
        editor = struct.pack("<iif", 512, 540, 1.25) + saved[12:]
        for name, chunk in (("after-moves", saved), ("with-editor", editor)):
            with self.subTest(chunk=name):
                linux_file, win_back, linux_back = (self.path(f"{name}.{s}") for s in ("chunk", "win", "linux"))
                with open(linux_file, "wb") as f:
                    f.write(chunk)
                windows(WIN_TRACE, WIN_MODULE, "restore", linux_file, win_back)
                linux(LINUX_TRACE, LINUX_MODULE, "restore", win_back, linux_back)
                for back in (win_back, linux_back):
                    with open(back, "rb") as f:
                        self.assertEqual(f.read(), chunk)

    def assertDrawnAlike(self, ours, theirs, size, block=4):
        w, h, linux_rows = read_png(theirs)
        self.assertEqual((w, h), size)
        self.assertEqual(read_png(ours)[:2], size)
        a = block_means(w, h, read_png(ours)[2], block)
        b = block_means(w, h, linux_rows, block)
        worst = max(abs(x - y) for x, y in zip(a, b))
        self.assertLessEqual(worst, BLOCK_TOLERANCE)

    def test_editor_screenshot_matches_linux_panel(self):
        theirs, ours = self.path("linux.png"), self.path("win.png")
        # 409 x 431 at draw scale 1.1, times the screen's scale.
        for options, size in (([], (449, 474)),
                              (["--model", "3", "--bypass", "0", "--treble", "1.5"], (449, 474)),
                              (["--dpi", "144", "--model", "KREVO"], (673, 711))):
            with self.subTest(options=options):
                linux(LINUX_GRINDL, "editor", "--screenshot", theirs, *options)
                windows(WIN_GRINDL, "editor", "--screenshot", ours, *options)
                self.assertDrawnAlike(ours, theirs, size)

    def test_plot_matches_linux(self):
        for what, options in (("curves", []), ("response", ["--width", "800", "--height", "500"]),
                              ("spectrum", ["--model", "TAVIK", "--oversample", "8"])):
            with self.subTest(what=what):
                theirs, ours = self.path(f"linux-{what}.png"), self.path(f"win-{what}.png")
                linux(LINUX_GRINDL, "plot", what, theirs, "-q", *options)
                windows(WIN_GRINDL, "plot", what, ours, "-q", *options)
                self.assertDrawnAlike(ours, theirs, read_png(theirs)[:2], block=8)

    def test_describe_same_text(self):
        for options in ([], ["--json"]):
            with self.subTest(options=options):
                theirs = linux(LINUX_GRINDL, "describe", *options).decode().splitlines()
                ours = windows(WIN_GRINDL, "describe", *options).decode().splitlines()
                # The first line names the module's path, which differs by platform.
                key = '  "module"' if options else "module:"
                self.assertEqual([l for l in ours if not l.startswith(key)],
                                 [l for l in theirs if not l.startswith(key)])
                self.assertEqual(len(ours), len(theirs))


class WindowsOutputFiles(unittest.TestCase):
    """grindl.exe writes whole files or nothing, over old ones too."""

    def test_replaces_whole_or_not_at_all(self):
        with tempfile.TemporaryDirectory() as tmp:
            source, out = os.path.join(tmp, "in.wav"), os.path.join(tmp, "out.wav")
            write_wav(source, 2, 48000, ("float", 32), 3000)
            with open(out, "wb") as f:
                f.write(b"old")
            # Replaced when the render succeeds: the file is the render, not its start.
            windows(WIN_GRINDL, "render", source, out, "-q", "--format", "pcm16")
            with open(out, "rb") as f:
                self.assertEqual(len(f.read()), 44 + 3000 * 4)
            # Left as it was when it fails (input no WAV file), with no temporary file beside it.
            with open(source, "wb") as f:
                f.write(b"RIFF\0\0\0\0AVI ")
            with open(out, "rb") as f:
                before = f.read()
            with self.assertRaises(AssertionError):
                windows(WIN_GRINDL, "render", source, out, "-q")
            with open(out, "rb") as f:
                self.assertEqual(f.read(), before)
            self.assertEqual(sorted(os.listdir(tmp)), ["in.wav", "out.wav"])

    def test_pictures_never_replace_other_files(self):
        # A text file, a folder, and a symbolic link to a text file, all named like a picture.
        for command in (["editor", "--screenshot"], ["plot", "curves"]):
            for kind in ("text", "folder", "link"):
                with self.subTest(command=command[0], target=kind), \
                        tempfile.TemporaryDirectory() as tmp:
                    target = os.path.join(tmp, "notes.png")
                    kept = {"text": target, "folder": os.path.join(target, "inside.txt"),
                            "link": os.path.join(tmp, "notes.txt")}[kind]
                    if kind == "folder":
                        os.mkdir(target)
                    with open(kept, "w") as f:
                        f.write("my notes\n")
                    if kind == "link":
                        os.symlink("notes.txt", target)
                    before = sorted(os.listdir(tmp))
                    with self.assertRaises(AssertionError):
                        windows(WIN_GRINDL, *command, target)
                    with open(kept) as f:
                        self.assertEqual(f.read(), "my notes\n")
                    self.assertEqual(sorted(os.listdir(tmp)), before)
                    self.assertEqual(os.path.islink(target), kind == "link")


if __name__ == "__main__":
    unittest.main(verbosity=2)
