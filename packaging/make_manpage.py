#!/usr/bin/env python3
"""Writes the grindl(1) manual page from the tool's own --help texts.

    make_manpage.py GRINDL OUTPUT [--file PATH TEXT]... [--section TITLE MARKDOWN]...

help2man builds the page from `grindl --help` and `grindl --version` (its description paragraph
becomes DESCRIPTION, its "Examples:" EXAMPLES); this script adds a SUBCOMMANDS section with every
subcommand listed by `grindl --help` and its own `--help` (usage lines, arguments, options and
closing notes), a FILES section from the --file pairs, and a section for each --section pair from
a short Markdown file (paragraphs, `code`, fenced code blocks and "- " lists; a first "## "
heading is left out). A new subcommand appears on the page without touching this script.
"""
import os
import re
import subprocess
import sys
import tempfile

# An entry of a CLI11 help section: two spaces, the name column, then the text after two or more
# spaces; a name too long for its column has its text on the next, deeply indented, line.
ENTRY = re.compile(r"^  (\S.*?)(?:\s{2,}(\S.*))?$")
CONTINUATION = re.compile(r"^\s{4,}(\S.*)$")
HEADING = re.compile(r"^(\S[^:]*):$")


def run_help(grindl, *args):
    result = subprocess.run([grindl, *args, "--help"], capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"make_manpage: '{grindl} {' '.join(args)} --help' failed: {result.stderr.strip()}")
    return result.stdout


def parse_help(text):
    """Returns (summary, [usage], [(heading, [(name, description)])], notes) of a CLI11 help
    text: the summary is the text before the usage lines, the notes the unindented text after
    the sections."""
    lines = text.splitlines()
    summary = ""
    usages = []
    sections = []
    notes = ""
    for line in lines:
        if not line.strip():
            continue
        if line.startswith("Usage: "):
            usages.append(line[len("Usage: "):].strip())
            continue
        if usages and not sections and line.startswith(" " * len("Usage: ")):
            usages.append(line.strip())
            continue
        heading = HEADING.match(line)
        if heading:
            sections.append((heading.group(1), []))
            continue
        if not sections:
            if not usages:
                summary = (summary + " " + line.strip()).strip()
            continue
        if not line.startswith(" "):
            notes = (notes + " " + line.strip()).strip()
            continue
        entries = sections[-1][1]
        continuation = CONTINUATION.match(line)
        if continuation and entries:
            name, description = entries[-1]
            entries[-1] = (name, (description + " " + continuation.group(1)).strip())
            continue
        entry = ENTRY.match(line)
        if entry:
            entries.append((entry.group(1).strip(), (entry.group(2) or "").strip()))
    return summary, usages, sections, notes


def roff(text):
    """Escapes plain text for a roff line."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    if text.startswith((".", "'")):
        text = "\\&" + text
    return text


def roff_markdown(path):
    """The roff lines of a short Markdown text: paragraphs, `code` in bold, fenced blocks as they
    are, "- " list items as indented paragraphs; its own "## " heading is left out."""
    out = []
    fenced = False
    paragraph = []

    def flush():
        if paragraph:
            text = roff(" ".join(paragraph))
            out.append(re.sub(r"`([^`]*)`", r"\\fB\1\\fR", text))
            paragraph.clear()

    with open(path, encoding="utf-8") as f:
        for line in f.read().splitlines():
            if line.startswith("```"):
                flush()
                out.append(".fi" if fenced else ".PP\n.nf")
                fenced = not fenced
            elif fenced:
                out.append(roff(line))
            elif line.startswith("## "):
                continue
            elif not line.strip():
                flush()
            elif line.startswith("- "):
                flush()
                out.append(".IP \\(bu 2")
                paragraph.append(line[2:].strip())
            else:
                if not paragraph and (not out or not out[-1].startswith(".IP")):
                    out.append(".PP")
                paragraph.append(line.strip())
    flush()
    return out


def roff_name(name):
    """Option names in bold, their value names in italics: '-q,--quiet', '--gain VALUE'."""
    first, _, rest = name.partition(" ")
    parts = ",".join(f"\\fB{roff(p)}\\fR" for p in first.split(","))
    return parts + (f" \\fI{roff(rest)}\\fR" if rest else "")


def subcommand_section(grindl, names):
    out = ["[SUBCOMMANDS]"]
    for name in names:
        summary, usages, sections, notes = parse_help(run_help(grindl, name))
        out.append(f'.SS "{roff(usages[0])}"')
        for usage in usages[1:]:
            out += [".br", f"\\fB{roff(usage)}\\fR"]
        out += [".PP", roff(summary)]
        for heading, entries in sections:
            if not entries:
                continue
            out.append(".PP")
            out.append(f"\\fI{roff(heading)}:\\fR")
            for entry_name, description in entries:
                out.append(".TP")
                out.append(roff_name(entry_name))
                out.append(roff(description))
        if notes:
            out += [".PP", roff(notes)]
    return out


def main():
    args = sys.argv[1:]
    if len(args) < 2 or (len(args) - 2) % 3 != 0 or any(
            a not in ("--file", "--section") for a in args[2::3]):
        sys.exit("usage: make_manpage.py GRINDL OUTPUT [--file PATH TEXT]... "
                 "[--section TITLE MARKDOWN]...")
    grindl, output = args[0], args[1]
    triples = list(zip(args[2::3], args[3::3], args[4::3]))
    files = [(path, text) for kind, path, text in triples if kind == "--file"]
    extra = [(title, path) for kind, title, path in triples if kind == "--section"]

    top = run_help(grindl)
    _, _, sections, _ = parse_help(top)
    subcommands = [name.split()[0] for heading, entries in sections
                   if heading == "Subcommands" for name, _ in entries]
    if not subcommands:
        sys.exit(f"make_manpage: '{grindl} --help' lists no subcommands")
    # "grindl - a stereo drive pedal ...", the help's first line, gives the page's NAME line.
    description = top.splitlines()[0].split(" - ", 1)[-1]

    # DESCRIPTION: the help's paragraph under its first line, without that line again.
    paragraph = " ".join(line.strip() for line in top.split("Usage: ", 1)[0].splitlines()[1:])
    include = ["[=DESCRIPTION]", roff(paragraph.strip())] + subcommand_section(grindl, subcommands)
    if files:
        include.append("[FILES]")
        for path, text in files:
            include += [".TP", f"\\fI{roff(path)}\\fR", roff(text)]
    for title, path in extra:
        include.append(f"[{title}]")
        include += roff_markdown(path)

    with tempfile.TemporaryDirectory() as tmp:
        include_file = os.path.join(tmp, "grindl.h2m")
        with open(include_file, "w") as f:
            f.write("\n".join(include) + "\n")
        partial = output + ".tmp"
        subprocess.run(["help2man", "--no-info", "--section=1", f"--name={description}",
                        f"--include={include_file}", f"--output={partial}", grindl], check=True)
        os.replace(partial, output)


if __name__ == "__main__":
    main()
