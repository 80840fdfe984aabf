/* The reference's side of a csmith program: standard output goes to the first UART, which
   simavr prints, and the end is a sleep with interrupts off, which ends simavr's run (avr-libc's
   exit loops for ever). The program's main is renamed csmith_main. */
#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/sleep.h>
#include <stdio.h>

static int put(char c, FILE* stream) {
    (void)stream;
    while (!(UCSR0A & (1 << UDRE0)))
        ;
    UDR0 = c;
    return 0;
}

static FILE uart = FDEV_SETUP_STREAM(put, NULL, _FDEV_SETUP_WRITE);

int csmith_main(void);

int main(void) {
    stdout = &uart;
    csmith_main();
    cli();
    sleep_cpu();
    return 0;
}
