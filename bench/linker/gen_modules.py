#!/usr/bin/env python3
"""Writes COUNT small modules for the linker benchmark, as quilla or as avr-as sources.

    gen_modules.py quilla|avr COUNT FOLDER

Each module has a code segment with a public function that calls the next module's function,
jumps within itself and keeps a table of addresses, and a data segment with a few bytes: some
segments, publics and relocations each, the same shape in both assembly languages.
"""
import os
import sys


def next_of(i, count):
    """The module whose function module i calls: the next one, and for the last its neighbour,
    so that every call stays within the AVR's relative reach."""
    return i + 1 if i + 1 < count else i - 1


def quilla(i, count):
    nxt = next_of(i, count)
    return f"""        NAME    m{i}
        PUBLIC  f{i}, t{i}
        EXTERN  f{nxt}
        RSEG    CODE
f{i}:   LD      R0,#{i % 200}
loop{i}: CALL   f{nxt}
        DJNZ    R0,loop{i}
        JP      f{nxt}
        RET
t{i}:   DW      f{i}, f{nxt}, loop{i}
        RSEG    NEAR_Z:XDATA
v{i}:   DS      4
        END
"""


def avr(i, count):
    nxt = next_of(i, count)
    return f"""        .global f{i}
        .global t{i}
        .text
f{i}:   ldi     r16,{i % 200}
loop{i}: rcall  f{nxt}
        dec     r16
        brne    loop{i}
        rjmp    f{nxt}
        ret
t{i}:   .word   gs(f{i}), gs(f{nxt}), gs(loop{i})
        .section .bss
v{i}:   .skip   4
"""


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("quilla", "avr") or not sys.argv[2].isdigit():
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    kind, count, folder = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    os.makedirs(folder, exist_ok=True)
    for i in range(count):
        name = f"m{i}.msa" if kind == "quilla" else f"m{i}.s"
        with open(os.path.join(folder, name), "w") as out:
            out.write((quilla if kind == "quilla" else avr)(i, count))
    return 0


if __name__ == "__main__":
    sys.exit(main())
