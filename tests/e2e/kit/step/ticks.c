/* An interrupt routine of the first interrupt source, and a main that waits for it in spin
   (spin.msa), which never returns. */
void irq_on(void);
void spin(void);
volatile int ticks;

#pragma vector = 0x00
__interrupt void tick(void) { ticks = ticks + 1; }

int main(void) {
    irq_on();
    spin();
    return 0;
}
