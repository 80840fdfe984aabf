/* Special function registers of the SAM8xRI core, in register set 1, bank 0: the reduced core
   has an 8-bit stack pointer and keeps its system mode register at DF (its interrupt enable
   bit is bit 2). Named variables there are read and written by direct register addressing; the
   extended language (-e) gives the memory keyword and the location. */
#ifndef IOSAM8XRI_H
#define IOSAM8XRI_H

__no_init volatile __bank0 unsigned char FLAGS @ 0xD5;
__no_init volatile __bank0 unsigned char SPL @ 0xD9;
__no_init volatile __bank0 unsigned char IPH @ 0xDA;
__no_init volatile __bank0 unsigned char IPL @ 0xDB;
__no_init volatile __bank0 unsigned char IRQ @ 0xDC;
__no_init volatile __bank0 unsigned char IMR @ 0xDD;
__no_init volatile __bank0 unsigned char SYM @ 0xDF;

/* The register that holds the interrupt state (__get_interrupt_state). */
#define __INTERRUPT_STATE_REGISTER 0xDF

#endif
