#!/usr/bin/env python3
"""Writes the disassembly benchmark's two programs: SAM8 code for quilla and AVR code for avr-as,
each about SIZE bytes of the same mix of instructions (register and immediate loads, arithmetic
and logic, compares and relative branches, pushes and pops, calls, word increments), with a label
every 16 instructions so that symbols are part of every page.

    gen_code.py SIZE FOLDER     writes FOLDER/code.msa and FOLDER/code.S; prints the counts
"""
import sys

size, folder = int(sys.argv[1]), sys.argv[2]

# Each entry: SAM8 instruction and its length, AVR instruction and its length.
MIX = [
    ("LD      R0,#5", 2, "ldi     r16, 5", 2),
    ("LD      R1,R0", 2, "mov     r17, r16", 2),
    ("ADD     R2,R1", 2, "add     r18, r17", 2),
    ("SUB     R2,#1", 3, "subi    r18, 1", 2),
    ("XOR     R3,R2", 2, "eor     r19, r18", 2),
    ("CP      R1,#5", 3, "cpi     r17, 5", 2),
    ("JR      NE,{label}", 2, "brne    {label}", 2),
    ("PUSH    R3", 2, "push    r19", 2),
    ("POP     R4", 2, "pop     r20", 2),
    ("INCW    RR8", 2, "adiw    r24, 1", 2),
    ("AND     R5,#0FH", 3, "andi    r21, 0x0F", 2),
    ("OR      R6,R5", 2, "or      r22, r21", 2),
    ("CALL    sub", 3, "call    sub", 4),
    ("LDC     R7,@RR8", 2, "lpm     r23, Z", 2),
    ("SWAP    R7", 2, "swap    r23", 2),
    ("CLR     R7", 2, "clr     r23", 2),
]

def program(side, header, footer, limit):
    """The mix repeated until the code reaches `limit` bytes; the lines and the byte count."""
    lines, done, count, label = list(header), 0, 0, 0
    while done < limit:
        entry = MIX[count % len(MIX)]
        if count % 16 == 0:
            lines.append(f"L{label}:")
            label += 1
        text, length = (entry[0], entry[1]) if side == "sam8" else (entry[2], entry[3])
        lines.append("        " + text.format(label=f"L{label - 1}"))
        done += length
        count += 1
    return lines + footer, done, count


sam8, sam8_bytes, sam8_count = program("sam8", ["        NAME    bench", "        PUBLIC  main, sub", "        RSEG    CODE",
                                                "main:   NOP"], ["sub:    RET", "        END     main"], size - 8)
avr, avr_bytes, avr_count = program("avr", ["        .text", "        .global main", "main:   nop"], ["sub:    ret"],
                                    sam8_bytes)
with open(f"{folder}/code.msa", "w") as f:
    f.write("\n".join(sam8) + "\n")
with open(f"{folder}/code.S", "w") as f:
    f.write("\n".join(avr) + "\n")
print("sam8", sam8_count + 2, sam8_bytes + 2)
print("avr", avr_count + 2, avr_bytes + 4)
