/* Source steps over a call, into an endless loop and over an assembler loop (loops.msa). */
void loops(void);
volatile unsigned char sink;

void count(unsigned char a) { sink = a; }

int main(void) {
    unsigned char a = 1;
    count(a);
    a = a + 2;
    loops();
    while (1) {
        sink = a;
        a = a + 1;
    }
    return 0;
}
