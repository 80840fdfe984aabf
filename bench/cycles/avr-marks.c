/* avr-gcc's side of the cycle benchmark, run under simavr: standard output goes to the first
   UART, which simavr prints; timer 1 counts every cycle, its overflows counted by an interrupt,
   and each mark pair prints the cycles between them. The kernels' main is renamed bench_main;
   the end is a sleep with interrupts off, which ends simavr's run. */
#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/sleep.h>
#include <stdio.h>

static volatile unsigned long overflows;
static unsigned long started;

ISR(TIMER1_OVF_vect) { overflows++; }

static unsigned long now(void) {
    unsigned char status = SREG;
    unsigned long high;
    unsigned int low;
    cli();
    low = TCNT1;
    high = overflows;
    if ((TIFR1 & (1 << TOV1)) && low < 0x8000) high++;
    SREG = status;
    return (high << 16) | low;
}

static int put(char c, FILE* stream) {
    (void)stream;
    while (!(UCSR0A & (1 << UDRE0)))
        ;
    UDR0 = c;
    return 0;
}

static FILE uart = FDEV_SETUP_STREAM(put, NULL, _FDEV_SETUP_WRITE);

void __attribute__((noinline)) bench_begin(void) { started = now(); }

void __attribute__((noinline)) bench_end(void) {
    unsigned long cycles = now() - started;
    printf("cycles %lu\n", cycles);
}

int bench_main(void);

int main(void) {
    stdout = &uart;
    TCCR1A = 0;
    TCCR1B = 1 << CS10;
    TIMSK1 = 1 << TOIE1;
    sei();
    bench_main();
    cli();
    sleep_cpu();
    return 0;
}
