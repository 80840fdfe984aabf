/* The loop the debugger benchmark steps through: one statement a line, no calls. */
volatile unsigned char sink;

int main(void) {
    unsigned int i = 0;
    unsigned char a = 5;
    do {
        a = a + 3;
        a = a ^ 0x5a;
        sink = a;
        if (a == 0) sink = 1;
        i = i + 1;
    } while (i != 0);
    return 0;
}
