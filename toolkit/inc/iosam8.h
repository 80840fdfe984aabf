/* Special function registers of the SAM8 core, in register set 1, bank 0 (D0-DF are the same
   registers in both banks). Named variables there are read and written by direct register
   addressing, which reaches set 1; the extended language (-e) gives the memory keyword and the
   location. */
#ifndef IOSAM8_H
#define IOSAM8_H

__no_init volatile __bank0 unsigned char FLAGS @ 0xD5;
__no_init volatile __bank0 unsigned char RP0 @ 0xD6;
__no_init volatile __bank0 unsigned char RP1 @ 0xD7;
__no_init volatile __bank0 unsigned char SPH @ 0xD8;
__no_init volatile __bank0 unsigned char SPL @ 0xD9;
__no_init volatile __bank0 unsigned char IPH @ 0xDA;
__no_init volatile __bank0 unsigned char IPL @ 0xDB;
__no_init volatile __bank0 unsigned char IRQ @ 0xDC;
__no_init volatile __bank0 unsigned char IMR @ 0xDD;
__no_init volatile __bank0 unsigned char SYM @ 0xDE;
__no_init volatile __bank0 unsigned char PP @ 0xDF;
__no_init volatile __bank0 unsigned char P0 @ 0xE0;
__no_init volatile __bank0 unsigned char P1 @ 0xE1;
__no_init volatile __bank0 unsigned char P2 @ 0xE2;
__no_init volatile __bank0 unsigned char P3 @ 0xE3;
__no_init volatile __bank0 unsigned char P4 @ 0xE4;
__no_init volatile __bank0 unsigned char EMT @ 0xFE;
__no_init volatile __bank0 unsigned char IPR @ 0xFF;

/* The register that holds the interrupt state (__get_interrupt_state). */
#define __INTERRUPT_STATE_REGISTER 0xDE

#endif
