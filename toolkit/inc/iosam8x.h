/* Special function registers of the SAM8x core, in register set 1. */
#ifndef IOSAM8X_H
#define IOSAM8X_H

__sfr __no_init volatile unsigned char P0 @ 0xE0;
__sfr __no_init volatile unsigned char P1 @ 0xE1;
__sfr __no_init volatile unsigned char P2 @ 0xE2;
__sfr __no_init volatile unsigned char P3 @ 0xE3;
__sfr __no_init volatile unsigned char P4 @ 0xE4;
__sfr __no_init volatile unsigned char IPH @ 0xDA;
__sfr __no_init volatile unsigned char IPL @ 0xDB;
__sfr __no_init volatile unsigned char SYM @ 0xDF;
__sfr __no_init volatile unsigned char FLAGS @ 0xD5;
__sfr __no_init volatile unsigned char RP0 @ 0xD6;
__sfr __no_init volatile unsigned char RP1 @ 0xD7;
__sfr __no_init volatile unsigned char SPH @ 0xD8;
__sfr __no_init volatile unsigned char SPL @ 0xD9;
__sfr __no_init volatile unsigned char IMR @ 0xDD;
__sfr __no_init volatile unsigned char IRQ @ 0xDC;
__sfr __no_init volatile unsigned char IPR @ 0xFF;
__sfr __no_init volatile unsigned char EMT @ 0xFE;

/* The register that holds the interrupt state (__get_interrupt_state). */
#define __INTERRUPT_STATE_REGISTER 0xDE

#endif
