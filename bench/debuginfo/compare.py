#!/usr/bin/env python3
"""Asks the debugger kernel (debuginfo_bench) and gdb the same questions about one ELF executable
and reports where their answers differ.

    compare.py BENCH ELF [--pcs N] [--show N]

The questions: the line of each function's entry and the type of each function; the address,
type and size of each global variable; the line of the step in force at code addresses of the
line table (every address, or N of them spread evenly). Only names that the symbol table holds
once are asked, so that both sides mean the same symbol. Exit status 1 when any answer differs.
"""
import re
import subprocess
import sys
from collections import Counter


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs).stdout


def symbols(elf):
    """Unique names of functions and of data objects, from the symbol table."""
    functions, variables, count = [], [], Counter()
    rows = []
    for line in run(["nm", elf]).splitlines():
        parts = line.split()
        if len(parts) != 3:
            continue
        rows.append(parts)
        count[parts[2]] += 1
    for _, kind, name in rows:
        if count[name] != 1 or "." in name or name.startswith("_"):
            continue
        if kind in "Tt":
            functions.append(name)
        elif kind in "DdBbRr":
            variables.append(name)
    return functions, variables


def line_addresses(elf, limit):
    addresses = set()
    for line in run(["readelf", "--debug-dump=decodedline", elf]).splitlines():
        parts = line.split()
        if len(parts) >= 3 and parts[2].startswith("0x"):
            addresses.add(int(parts[2], 16))
    ordered = sorted(addresses)
    if limit and len(ordered) > limit:
        step = len(ordered) / limit
        ordered = [ordered[int(i * step)] for i in range(limit)]
    return ordered


def gdb_answers(elf, commands):
    separator = "@@gdb@@"
    script = "".join(f"{command}\necho {separator}\\n\n" for command in commands)
    with open(elf + ".gdb", "w") as out:
        out.write(script)
    output = run(["gdb", "-nx", "-batch", "-x", elf + ".gdb", elf])
    answers = output.split(separator + "\n")
    return [answer.strip() for answer in answers[: len(commands)]]


LINE = re.compile(r'Line (\d+) of "[^"]*"')
ADDRESS = re.compile(r"is static storage at address (0x[0-9a-f]+)")
VALUE = re.compile(r"\$\d+ = (\d+)")


def gdb_form(kind, answer):
    """gdb's answer in the kernel's form; None where gdb has no answer to compare."""
    if kind in ("line", "pc"):
        match = LINE.search(answer)
        if match:
            return match.group(1)
        return "?" if "No line number information" in answer else None
    if kind == "address":
        match = ADDRESS.search(answer)
        return match.group(1) if match else None
    if kind == "whatis":
        # gdb's own words for a symbol without debugging information are no type text.
        if not answer.startswith("type = ") or "no debug info" in answer:
            return None
        return answer[len("type = "):]
    if kind == "sizeof":
        match = VALUE.search(answer)
        return match.group(1) if match else None
    return None


def main():
    args = sys.argv[1:]
    if len(args) < 2:
        sys.exit(__doc__)
    bench, elf = args[0], args[1]
    pcs = int(args[args.index("--pcs") + 1]) if "--pcs" in args else 0
    show = int(args[args.index("--show") + 1]) if "--show" in args else 10
    functions, variables = symbols(elf)
    queries = [("line", name) for name in functions] + [("whatis", name) for name in functions]
    queries += [(kind, name) for name in variables for kind in ("address", "whatis", "sizeof")]
    queries += [("pc", hex(address)) for address in line_addresses(elf, pcs)]
    commands = {
        "line": "info line {}",
        "pc": "info line *{}",
        "address": "info address {}",
        "whatis": "whatis {}",
        "sizeof": "print sizeof({})",
    }
    gdb = gdb_answers(elf, [commands[kind].format(name) for kind, name in queries])
    text = "".join(f"{kind} {name}\n" for kind, name in queries)
    with open(elf + ".queries", "w") as out:
        out.write(text)
    kernel = run([bench, elf, elf + ".queries"]).splitlines()
    if len(kernel) != len(queries):
        sys.exit(f"compare.py: {len(kernel)} kernel answers for {len(queries)} queries")
    compared, differ = Counter(), Counter()
    shown = 0
    for (kind, name), answer, mine in zip(queries, gdb, kernel):
        expected = gdb_form(kind, answer)
        if expected is None:
            continue
        ours = mine.split(" ", 2)[2]
        compared[kind] += 1
        if ours != expected:
            differ[kind] += 1
            if shown < show:
                shown += 1
                print(f"  differ: {kind} {name}: kernel '{ours}', gdb '{expected}'")
    for kind in commands:
        if compared[kind]:
            print(f"{kind:8} {compared[kind]:6} compared, {differ[kind]:5} differ")
    sys.exit(1 if sum(differ.values()) else 0)


if __name__ == "__main__":
    main()
