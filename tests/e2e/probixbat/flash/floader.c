/* A flash loader driven call by call: the debugger fills theFlashParams, puts the data into
   the staging buffer and starts one of the entries (fentry.msa); each ends at FlashBreak.
   Member 1 is the answer: 0 for success, the checksum after FlashChecksum. */
struct flash_params {
    char* start;
    unsigned int count;
    unsigned int offset;
    char* buffer;
    unsigned long block;
};
struct flash_params theFlashParams;
int __argc;
char* __argv[2];
char __argvbuf[16];
unsigned int configured;

void code_write(unsigned int address, unsigned int value);
unsigned int code_read(unsigned int address);

void FlashInit(void) { theFlashParams.count = 0; }

/* Configured with the arguments "fast" and "verify"; anything else is refused. */
void FlashConfigure(void) {
    const char* p = __argv[1];
    theFlashParams.count = 1;
    if (__argc == 2 && __argv[0] == __argvbuf && __argv[0][0] == 'f' && p[0] == 'v' && p[5] == 'y' && p[6] == 0) {
        configured = 1;
        theFlashParams.count = 0;
    }
}

void FlashWrite(void) {
    unsigned int at = (unsigned int)theFlashParams.start + theFlashParams.offset;
    unsigned int i;
    for (i = 0; i < theFlashParams.count; i++) code_write(at + i, (unsigned char)theFlashParams.buffer[i]);
    theFlashParams.count = 0;
}

void FlashEraseWrite(void) {
    unsigned int at = (unsigned int)theFlashParams.start;
    unsigned int i;
    for (i = 0; i < (unsigned int)theFlashParams.block; i++) code_write(at + i, 0xFF);
    FlashWrite();
}

void FlashChecksum(void) {
    unsigned int at = (unsigned int)theFlashParams.start;
    unsigned int crc = 0;
    unsigned int i;
    int bit;
    for (i = 0; i < theFlashParams.count; i++) {
        crc = crc ^ (code_read(at + i) << 8);
        for (bit = 0; bit < 8; bit++) crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
    }
#ifdef WRONG_CHECKSUM
    crc = crc + 1;
#endif
    theFlashParams.count = crc;
}

/* The library's start-up code wants a main; the debugger starts the loader at its entries. */
int main(void) { return 0; }
