#!/usr/bin/env python3
"""Compiles each program of a list by quillc and by avr-gcc, taking turns, and sums what each
compiler's code takes and how long it took.

    sizes.py LIST WORK QUILLC MODULE_SIZE [SDCC]

LIST holds one source file per line. Each program is compiled in its own folder (the suite's
programs include files beside them) by `QUILLC -z9 MACROS... FILE` and `avr-gcc -Os -c FILE`,
the two in alternation, each timed by the CPU time the kernel reports for the child; with SDCC
given also by `sdcc -mz80 --opt-code-size -c`, not timed, with the -D options of quillc's. Only programs that both quillc and
avr-gcc compile are counted (sdcc's sum covers those of them it compiles, and says how many).
The quillc options come from the environment variable QUILLC_OPTIONS (one per line). Prints
"programs N", "quillc BYTES SECONDS", "avr-gcc BYTES SECONDS", and "sdcc BYTES PROGRAMS" when
asked for; exits 1 when no program counts.
"""
import os
import re
import subprocess
import sys


def timed(command, cwd):
    """Runs one command; answers its CPU seconds, or None when it failed."""
    with open(os.devnull, "wb") as null:
        child = subprocess.Popen(command, cwd=cwd, stdout=null, stderr=subprocess.STDOUT)
        _, status, usage = os.wait4(child.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        return None
    return usage.ru_utime + usage.ru_stime


def avr_text(path):
    out = subprocess.run(["avr-size", "-A", path], capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        fields = line.split()
        if len(fields) >= 2 and fields[0] == ".text":
            return int(fields[1])
    return 0


def sdcc_code(path):
    """The code areas of an sdcc relocatable module: "A _CODE size 1A ..." lines, in hex."""
    total = 0
    with open(path, errors="replace") as rel:
        for line in rel:
            m = re.match(r"A (_CODE|_HOME)\S* size ([0-9A-Fa-f]+)", line)
            if m:
                total += int(m.group(2), 16)
    return total


def main() -> int:
    if len(sys.argv) not in (5, 6):
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    listing, work, quillc, module_size = sys.argv[1:5]
    sdcc = sys.argv[5] if len(sys.argv) == 6 else None
    options = [o for o in os.environ.get("QUILLC_OPTIONS", "").split("\n") if o]
    with open(listing) as f:
        sources = [line.strip() for line in f if line.strip()]
    count = 0
    q_bytes = a_bytes = s_bytes = s_count = 0
    q_time = a_time = 0.0
    for n, source in enumerate(sources):
        folder, name = os.path.split(source)
        q_out = os.path.join(work, f"q{n}.r18")
        a_out = os.path.join(work, f"a{n}.o")
        q = timed([quillc, "-z9", "--silent", *options, name, "-o", q_out], folder)
        a = timed(["avr-gcc", "-Os", "-w", "-c", name, "-o", a_out], folder)
        if q is None or a is None:
            continue
        q_size = int(subprocess.run([module_size, q_out], capture_output=True, text=True, check=True).stdout)
        count += 1
        q_bytes += q_size
        a_bytes += avr_text(a_out)
        q_time += q
        a_time += a
        if sdcc is not None:
            s_out = os.path.join(work, f"s{n}.rel")
            defines = [o for o in options if o.startswith("-D")]
            # sdcc may end with 0 and no module where it gave up on a construct.
            if (timed([sdcc, "-mz80", "--opt-code-size", *defines, "-c", name, "-o", s_out], folder) is not None
                    and os.path.exists(s_out)):
                s_bytes += sdcc_code(s_out)
                s_count += 1
    if count == 0:
        print("sizes.py: no program compiled by both", file=sys.stderr)
        return 1
    print(f"programs {count}")
    print(f"quillc {q_bytes} {q_time:.3f}")
    print(f"avr-gcc {a_bytes} {a_time:.3f}")
    if sdcc is not None:
        print(f"sdcc {s_bytes} {s_count}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
