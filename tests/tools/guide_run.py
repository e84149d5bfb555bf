# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs every command of a guide in a scratch directory, so that the guide cannot go stale.

The commands are the indented blocks of the Markdown text whose first line is a command
(build/mirda-tool, build/mirda, mkdir, cp, sed, printf, for ... done); a line ending in a
backslash goes on in the next. The other lines of such a block are output that the command
before them must print. The programs are those of the build directory, reached as build/...
from the scratch directory. Commands that open a window run headless with a script that
closes it. Exit status 0 when every command succeeds and prints what the guide shows.

usage: guide_run.py GUIDE.md BUILD_DIR
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

COMMANDS = ("build/mirda-tool", "build/mirda", "mkdir", "cp", "rm", "sed", "printf", "for")
WINDOW = re.compile(r"^build/mirda(?:-tool (?:palette|pcx))?(?= )")


def blocks(text):
    """The indented blocks of a Markdown text (four blanks or more), each a list of its
    lines, dedented."""
    out, cur = [], []
    for line in text.split("\n"):
        if line.startswith("    "):
            cur.append(line[4:])
        elif line.strip() == "" and cur:
            cur.append("")
        else:
            if cur:
                out.append(cur)
            cur = []
    if cur:
        out.append(cur)
    # a block inside a list item is indented further: dedent it by its least indentation
    result = []
    for b in out:
        least = min(len(l) - len(l.lstrip(" ")) for l in b if l.strip())
        result.append([l[least:] for l in b])
    return result


def is_command(line):
    return any(line == c or line.startswith(c + " ") for c in COMMANDS)


def steps(block):
    """(command, [expected output lines]) of a command block; [] for another block."""
    lines = [l for l in block]
    while lines and lines[-1] == "":
        lines.pop()
    if not lines or not is_command(lines[0]):
        return []
    out, i = [], 0
    while i < len(lines):
        line = lines[i]
        i += 1
        if line == "":
            continue
        if not is_command(line):
            out[-1][1].append(line.strip())
            continue
        cmd = line
        while cmd.endswith("\\") and i < len(lines):
            cmd = cmd[:-1] + " " + lines[i].strip()
            i += 1
        if cmd.startswith("for "):
            while i < len(lines) and lines[i - 1].strip() != "done":
                cmd += "\n" + lines[i]
                i += 1
        out.append((cmd, []))
    return out


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().split("\n")[-1], file=sys.stderr)
        return 2
    guide, build = sys.argv[1], os.path.abspath(sys.argv[2])
    with open(guide, encoding="utf-8") as f:
        text = f.read()
    all_steps = [s for b in blocks(text) for s in steps(b)]
    if not all_steps:
        print(f"{guide}: no commands", file=sys.stderr)
        return 1
    scratch = tempfile.mkdtemp(prefix="mirda-guide-")
    try:
        os.mkdir(os.path.join(scratch, "build"))
        for prog in ("mirda", "mirda-tool"):
            os.symlink(os.path.join(build, prog), os.path.join(scratch, "build", prog))
        with open(os.path.join(scratch, ".close.txt"), "w") as f:
            f.write("wait 400\nclose\n")
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
        env.pop("DISPLAY", None)
        for cmd, expected in all_steps:
            run = cmd
            if WINDOW.match(cmd) and "--headless" not in cmd:
                run = WINDOW.sub(lambda m: m.group(0) + " --headless --script .close.txt", cmd, count=1)
            p = subprocess.run(["bash", "-c", "set -e\n" + run], cwd=scratch, env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                               timeout=600)
            if p.returncode != 0:
                print(f"{guide}: the command\n  {cmd}\nfailed with status {p.returncode}:\n{p.stdout}",
                      file=sys.stderr)
                return 1
            for e in expected:
                if e not in p.stdout:
                    print(f"{guide}: the command\n  {cmd}\ndid not print\n  {e}\nbut:\n{p.stdout}",
                          file=sys.stderr)
                    return 1
        print(f"{guide}: {len(all_steps)} commands ran")
        return 0
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
