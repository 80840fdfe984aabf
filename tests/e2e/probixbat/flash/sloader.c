/* A flash loader that runs to its end: it reads its input file (its first argument names it,
   "$FLASH_FILEPATH$", which the debugger expands when the file is opened) through the
   library's file requests and writes every code record into code memory. It reports what it
   programmed and ends with exit code 0, or 1 when the file is not what it expects. */
/* The library's file requests (sentry.msa). */
int file_open(const char* name, int mode);
int file_read(int handle, char* buffer, unsigned int count);
int file_write(int handle, const char* buffer, unsigned int count);
int file_close(int handle);
void __exit(int code);
void code_write(unsigned int address, unsigned int value);

/* Filled by the debugger before the loader starts: the start-up code must not clear them. */
__no_init int __argc;
__no_init char* __argv[4];
__no_init char __argvbuf[24];
int handle;
char line[24];

unsigned int next(void) {
    char c;
    if (file_read(handle, &c, 1) != 1) __exit(1);
    return (unsigned char)c;
}

/* A big-endian word of the file; the addresses and lengths of this target fit in one. */
unsigned int word(void) {
    unsigned int high = next();
    return high * 256 + next();
}

void skip(int bytes) {
    while (bytes-- > 0) next();
}

/* "<text> <count>\n" on the terminal. */
void report(const char* text, unsigned int length, unsigned int count) {
    unsigned int n = 0;
    unsigned int digit = 10000;
    while (n < length) {
        line[n] = text[n];
        n++;
    }
    while (digit > 1 && count < digit) digit = digit / 10;
    while (digit > 0) {
        line[n++] = (char)('0' + count / digit % 10);
        digit = digit / 10;
    }
    line[n++] = '\n';
    file_write(1, line, n);
}

int main(void) {
    unsigned int type, address, length, written = 0;
    report("arguments ", 10, __argc);
    /* The debugger puts the arguments into __argvbuf, the first at its start. */
    if (__argc < 1 || __argv[0] != __argvbuf) __exit(1);
    handle = file_open(__argv[0], 0);
    if (handle < 0) __exit(1);
    if (next() != 0x7F || next() != 'Q' || next() != 'L' || next() != 'X') __exit(1);
    skip(10);
    for (;;) {
        type = next();
        if (type == 1) {
            skip(3);
            if (word() != 0) __exit(1);
            address = word();
            if (word() != 0) __exit(1);
            length = word();
            while (length-- > 0) {
                code_write(address++, next());
                written++;
            }
        } else if (type == 2) {
            skip(5);
        } else {
            break;
        }
    }
    file_close(handle);
    report("flashed ", 8, written);
    __exit(type == 3 ? 0 : 1);
    return 0;
}
