#!/usr/bin/env python3
"""Writes an assembler source of a given number of lines for the benchmark, in one of two
dialects with the same statement mix: quilla's (SAM8) or the GNU AVR assembler's.

    gen_source.py quilla|avr LINES OUTPUT [MIX]

MIX "program" (the default) is the mix of a real program: every block of 32 lines holds labels reached backward and
forward, register and immediate loads, arithmetic and logic, two calls of a macro (defined
once for the file), an IF/ELSE/ENDIF block, an absolute symbol and its use, relative jumps and a
conditional branch back, a call forward, a list of data bytes and words (label addresses among
them), a comment line and a blank line. The code is split into modules of 4096 lines so that
each stays within the 64 KB a SAM8 segment can address.

MIX "macros" is a source heavy with macros and conditional blocks: every block of 14 lines holds
two macro calls and an IF/ELSE/ENDIF block among plain instructions, data and a label.

MIX "plain", "call" and "skip" give the lines whose costs are compared: a plain instruction line,
a macro call (of a two-line macro), an IF/ELSE/ENDIF block of five lines whose one half is
skipped, each repeated."""
import sys

MODULE_LINES = 4096


def quilla_block(i):
    r = [f"R{(i + k) % 16}" for k in range(12)]
    return [
        f"L{i}:   LD      {r[0]},#{i % 256}",
        f"        LD      {r[1]},{r[2]}",
        f"        ADD     {r[3]},{r[4]}",
        f"        ldinc   {r[5]},{(i * 3) % 200}",
        f"        SUB     {r[5]},#{(i * 7) % 256}",
        f"        AND     {r[6]},#0x0F",
        f"        IF      {i % 3} == 0",
        f"        OR      {r[7]},{r[8]}",
        f"        INC     {r[7]}",
        "        ELSE",
        f"        XOR     {r[7]},{r[8]}",
        f"        DEC     {r[7]}",
        "        ENDIF",
        f"C{i}    EQU     {i % 100}*2+1",
        f"        CP      {r[9]},#LOW C{i}",
        f"        JR      NZ,L{i}",
        f"        JR      F{i}",
        f"        CALL    M{i}",
        f"        ldinc   {r[10]},C{i}",
        f"        DB      1,2,{i % 256},0x7F,{(i * 5) % 256},9,10,11",
        f"        DW      L{i},F{i},{i % 65536}",
        f"; block {i}: a comment line as sources have them",
        f"F{i}:   LD      {r[11]},#{(i * 11) % 256}",
        f"        JR      Z,M{i}",
        f"        ADC     {r[1]},{r[2]}",
        f"        SBC     {r[3]},#{(i * 13) % 256}",
        f"        TM      {r[4]},#0x80",
        f"        JR      C,L{i}",
        f"M{i}:   INC     {r[10]}",
        f"        RL      {r[0]}",
        "        RET",
        "",
    ]


def quilla_macro_block(i):
    r = [f"R{(i + k) % 16}" for k in range(12)]
    return [
        f"L{i}:   LD      {r[0]},#{i % 256}",
        f"        ldinc   {r[5]},{(i * 3) % 200}",
        f"        ADD     {r[3]},{r[4]}",
        f"        IF      {i % 3} == 0",
        f"        OR      {r[7]},{r[8]}",
        "        ELSE",
        f"        XOR     {r[7]},{r[8]}",
        "        ENDIF",
        f"        ldinc   {r[10]},{(i * 5) % 200}",
        f"        CP      {r[9]},#{(i * 7) % 256}",
        f"        JR      NZ,L{i}",
        f"        DB      1,2,{i % 256},0x7F",
        f"        DW      L{i},{i % 65536}",
        "        RET",
    ]


def quilla_cost_block(kind):
    def block(i):
        r = [f"R{(i + k) % 16}" for k in range(3)]
        if kind == "plain":
            return [f"        LD      {r[0]},#{i % 256}"]
        if kind == "call":
            return [f"        ldinc   {r[0]},{i % 200}"]
        return [f"        IF      {i % 2} == 0", f"        OR      {r[1]},{r[2]}", "        ELSE",
                f"        XOR     {r[1]},{r[2]}", "        ENDIF"]
    return block


def quilla_head():
    return ["ldinc   MACRO   reg,val", "        LD      reg,#val", "        INC     reg", "        ENDM"]


def avr_block(i):
    r = [f"r{(i + k) % 16}" for k in range(12)]
    h = [f"r{16 + (i + k) % 16}" for k in range(12)]
    return [
        f"L{i}:   ldi     {h[0]},{i % 256}",
        f"        mov     {r[1]},{r[2]}",
        f"        add     {r[3]},{r[4]}",
        f"        ldinc   {h[5]},{(i * 3) % 200}",
        f"        subi    {h[5]},{(i * 7) % 256}",
        f"        andi    {h[6]},0x0F",
        f"        .if     {i % 3} == 0",
        f"        or      {r[7]},{r[8]}",
        f"        inc     {r[7]}",
        "        .else",
        f"        eor     {r[7]},{r[8]}",
        f"        dec     {r[7]}",
        "        .endif",
        f"        .equ    C{i},{i % 100}*2+1",
        f"        cpi     {h[9]},lo8(C{i})",
        f"        brne    L{i}",
        f"        rjmp    F{i}",
        f"        call    M{i}",
        f"        ldinc   {h[10]},lo8(C{i})",
        f"        .byte   1,2,{i % 256},0x7F,{(i * 5) % 256},9,10,11",
        f"        .word   L{i},F{i},{i % 65536}",
        f"; block {i}: a comment line as sources have them",
        f"F{i}:   ldi     {h[11]},{(i * 11) % 256}",
        f"        breq    M{i}",
        f"        adc     {r[1]},{r[2]}",
        f"        sbci    {h[3]},{(i * 13) % 256}",
        f"        sbrc    {r[4]},7",
        f"        brcs    L{i}",
        f"M{i}:   inc     {r[10]}",
        f"        rol     {r[0]}",
        "        ret",
        "",
    ]


def avr_macro_block(i):
    r = [f"r{(i + k) % 16}" for k in range(12)]
    h = [f"r{16 + (i + k) % 16}" for k in range(12)]
    return [
        f"L{i}:   ldi     {h[0]},{i % 256}",
        f"        ldinc   {h[5]},{(i * 3) % 200}",
        f"        add     {r[3]},{r[4]}",
        f"        .if     {i % 3} == 0",
        f"        or      {r[7]},{r[8]}",
        "        .else",
        f"        eor     {r[7]},{r[8]}",
        "        .endif",
        f"        ldinc   {h[10]},{(i * 5) % 200}",
        f"        cpi     {h[9]},{(i * 7) % 256}",
        f"        brne    L{i}",
        f"        .byte   1,2,{i % 256},0x7F",
        f"        .word   L{i},{i % 65536}",
        "        ret",
    ]


def avr_cost_block(kind):
    def block(i):
        r = [f"r{(i + k) % 16}" for k in range(3)]
        if kind == "plain":
            return [f"        ldi     r{16 + i % 16},{i % 256}"]
        if kind == "call":
            return [f"        ldinc   r{16 + i % 16},{i % 200}"]
        return [f"        .if     {i % 2} == 0", f"        or      {r[1]},{r[2]}", "        .else",
                f"        eor     {r[1]},{r[2]}", "        .endif"]
    return block


def avr_head():
    return [".macro  ldinc reg,val", "        ldi     \\reg,\\val", "        inc     \\reg", ".endm"]


def main():
    mixes = ("program", "macros", "plain", "call", "skip")
    if len(sys.argv) not in (4, 5) or sys.argv[1] not in ("quilla", "avr") or sys.argv[4:5] not in ([], *[[m] for m in mixes]):
        sys.exit(__doc__.split("\n\n")[1])
    dialect, lines, output = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    mix = sys.argv[4] if len(sys.argv) == 5 else "program"
    if dialect == "quilla":
        block = {"program": quilla_block, "macros": quilla_macro_block}.get(mix) or quilla_cost_block(mix)
    else:
        block = {"program": avr_block, "macros": avr_macro_block}.get(mix) or avr_cost_block(mix)
    out = quilla_head() if dialect == "quilla" else avr_head()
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
