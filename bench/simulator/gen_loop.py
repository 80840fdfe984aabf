#!/usr/bin/env python3
"""Writes the benchmark's two loops: a SAM8 one for quilla and an AVR one for avr-gcc, each a
loop of mixed instructions (immediate, register and indirect loads, arithmetic, compare and
branch, push and pop, call and return, a counted inner loop, a 16-bit outer count), and prints
the number of instructions each executes up to its end.

    gen_loop.py OUTER INNER FOLDER     writes FOLDER/loop.msa, FOLDER/loop.S; prints "sam8 N" and "avr N"
"""
import sys

outer, inner, folder = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
assert 1 <= outer <= 0xFFFF and 1 <= inner <= 255

sam8 = f"""        NAME    loop
        PUBLIC  main, done
        RSEG    CODE
main:   LD      R14,#{outer >> 8}
        LD      R15,#{outer & 0xFF}
        LD      R12,#0x20
outer:  LD      R13,#{inner}
inner:  LD      R0,#5
        LD      R1,R0
        LD      R2,@R12
        ADD     R2,R1
        SUB     R2,#1
        XOR     R3,R2
        CP      R1,#5
        JR      NE,fail
        PUSH    R3
        CALL    sub
        POP     R4
        DJNZ    R13,inner
        DECW    RR14
        JR      NZ,outer
done:   NOP
fail:   JR      fail
sub:    INC     R5
        RET
        END     main
"""
# Per inner pass: 12 instructions and DJNZ, plus INC and RET of the call: 14.
sam8_count = 3 + outer * (1 + inner * 14 + 2)

avr = f"""        .text
        .global main
main:   ldi     r30, {outer & 0xFF}
        ldi     r31, {outer >> 8}
        ldi     r28, 0x00
        ldi     r29, 0x01
outer:  ldi     r24, {inner}
inner:  ldi     r16, 5
        mov     r17, r16
        ld      r18, Y
        add     r18, r17
        subi    r18, 1
        eor     r19, r18
        cpi     r17, 5
        brne    fail
        push    r19
        rcall   sub
        pop     r20
        dec     r24
        brne    inner
        sbiw    r30, 1
        brne    outer
        .global done
done:   cli
        sleep
fail:   rjmp    fail
sub:    inc     r21
        ret
"""
# Per inner pass: 13 instructions, plus INC and RET of the call: 15.
avr_count = 4 + outer * (1 + inner * 15 + 2)

with open(f"{folder}/loop.msa", "w") as f:
    f.write(sam8)
with open(f"{folder}/loop.S", "w") as f:
    f.write(avr)
print("sam8", sam8_count)
print("avr", avr_count)
