/* Sends a constant string to putchar character by character, stopping at its terminating zero. */
int putchar(int c);
const char text[] = "Hello from flash!\n";
int main(void) {
    const char* p;
    for (p = text; *p; p++) putchar(*p);
    return 0;
}
