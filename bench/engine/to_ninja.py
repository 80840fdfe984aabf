#!/usr/bin/env python3
"""Turns the command lines of a full benchbuild make into a build.ninja of the same graph.

    to_ninja.py BIN LOG FOLDER > build.ninja

LOG is the output of "benchbuild app.ztp -make Release -log all": every tool run is echoed as
"<tool> ARGS" (named "<tool>.exe" by earlier versions). Each becomes one ninja edge running the same program with "--IDE2" and the
same arguments. A source's included file becomes an implicit input of its edge (the files the
assembler reported to the engine), so ninja checks the same files the engine's dependency
database names, without parsing a depfile.
"""
import os
import re
import shlex
import sys


def native(path):
    return path.replace("\\", "/")


def main() -> int:
    bin_dir, log_path, folder = sys.argv[1], sys.argv[2], sys.argv[3]
    edges = []
    for line in open(log_path, encoding="utf-8", errors="replace"):
        match = re.match(r"^(quilla|joinex|packo)(?:\.exe)? (.*)$", line.rstrip("\n"))
        if match:
            edges.append((match.group(1), match.group(2).split(" ")))
    out = sys.stdout
    out.write("rule run\n  command = $cmd\n  description = $out\n\n")
    objects = []
    for tool, args in edges:
        command = " ".join(shlex.quote(a) for a in [os.path.join(bin_dir, tool), "--IDE2"] + args)
        command = command.replace("$", "$$")
        if tool == "quilla":
            source = native(args[0])
            name = os.path.splitext(os.path.basename(source))[0]
            target = os.path.join(folder, "Release", "Obj", name + ".r18")
            objects.append(target)
            implicit = []
            with open(source) as text:
                for src_line in text:
                    if src_line.startswith("$"):
                        implicit.append(os.path.join(os.path.dirname(source), src_line[1:].strip()))
            deps = (" | " + " ".join(implicit)) if implicit else ""
            out.write(f"build {target}: run {source}{deps}\n  cmd = {command}\n")
        else:
            output = native(args[args.index("-o") + 1])
            out.write(f"build {output}: run {' '.join(objects)}\n  cmd = {command}\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
