#!/usr/bin/env python3
"""Writes an assembler source of a given number of lines for the benchmark, in one of two
dialects with the same statement mix: quilla's (SAM8) or the GNU AVR assembler's.

    gen_source.py quilla|avr LINES OUTPUT

Every block of 16 lines holds: two labels, register and immediate loads, arithmetic and logic
on registers, a conditional branch back, a call forward, data bytes and words (one a label
address), an absolute symbol and its use, a comment line and a blank line. The code is split
into modules of 4096 lines so that each stays within the 64 KB a SAM8 segment can address."""
import sys

MODULE_LINES = 4096


def quilla_block(i):
    return [
        f"L{i}:   LD      R{i % 16},#{i % 256}",
        f"        LD      R{(i + 1) % 16},R{(i + 2) % 16}",
        f"        ADD     R{(i + 3) % 16},R{(i + 4) % 16}",
        f"        SUB     R{(i + 5) % 16},#{(i * 7) % 256}",
        f"        AND     R{(i + 6) % 16},#0x0F",
        f"        OR      R{(i + 7) % 16},R{(i + 8) % 16}",
        f"C{i}    EQU     {i % 1000}*2+1",
        f"        CP      R{(i + 9) % 16},#LOW C{i}",
        f"        JR      NZ,L{i}",
        f"        CALL    M{i}",
        f"        DB      1,2,{i % 256},0x7F",
        f"        DW      L{i},{i % 65536}",
        f"; block {i}: a comment line as sources have them",
        f"M{i}:   INC     R{(i + 10) % 16}",
        f"        RET",
        "",
    ]


def avr_block(i):
    return [
        f"L{i}:   ldi     r{16 + i % 16},{i % 256}",
        f"        mov     r{(i + 1) % 16},r{(i + 2) % 16}",
        f"        add     r{(i + 3) % 16},r{(i + 4) % 16}",
        f"        subi    r{16 + (i + 5) % 16},{(i * 7) % 256}",
        f"        andi    r{16 + (i + 6) % 16},0x0F",
        f"        or      r{(i + 7) % 16},r{(i + 8) % 16}",
        f"        .equ    C{i},{i % 1000}*2+1",
        f"        cpi     r{16 + (i + 9) % 16},lo8(C{i})",
        f"        brne    L{i}",
        f"        call    M{i}",
        f"        .byte   1,2,{i % 256},0x7F",
        f"        .word   L{i},{i % 65536}",
        f"; block {i}: a comment line as sources have them",
        f"M{i}:   inc     r{(i + 10) % 16}",
        f"        ret",
        "",
    ]


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("quilla", "avr"):
        sys.exit(__doc__.split("\n\n")[1])
    dialect, lines, output = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    block = quilla_block if dialect == "quilla" else avr_block
    out = []
    i = 0
    module = 0
    while len(out) < lines:
        if dialect == "quilla":
            out += [f"        MODULE  m{module}", "        RSEG    CODE"]
        else:
            out += [f"        .section .text.m{module},\"ax\",@progbits"]
        start = len(out)
        while len(out) - start < MODULE_LINES and len(out) < lines:
            out += block(i)
            i += 1
        out += ["        ENDMOD"] if dialect == "quilla" else [""]
        module += 1
    out[-1] = "        END" if dialect == "quilla" else ""
    with open(output, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
