/* The kernels of the cycle benchmark. Each runs between bench_begin() and bench_end(), which
   the measuring side defines (time stamps of the debugger for quillc's programs, the timer for
   avr-gcc's); each leaves a result that main folds into one checksum, printed at the end, so that
   every build is checked against the others and no kernel's work can be left out. The data are
   made by a small generator, outside the timed parts. C90, 16-bit int. */
#include <stdio.h>

void bench_begin(void);
void bench_end(void);

static unsigned char bytes[64];
static int keys[32];
static int ma[8][8], mb[8][8], mc[8][8];
static char text[128];
static int samples[40];
static int taps[16];
static int filtered[24];
static unsigned char stream[96];
static unsigned int words[32];
static unsigned long seed = 12345UL;

static unsigned int next(void) {
    seed = seed * 1103515245UL + 12345UL;
    return (unsigned int)(seed >> 16);
}

unsigned int crc16(const unsigned char* p, int n) {
    unsigned int crc = 0xFFFF;
    int i, k;
    for (i = 0; i < n; i++) {
        crc ^= (unsigned int)p[i] << 8;
        for (k = 0; k < 8; k++) crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
    }
    return crc;
}

unsigned long crc32(const unsigned char* p, int n) {
    unsigned long crc = 0xFFFFFFFFUL;
    int i, k;
    for (i = 0; i < n; i++) {
        crc ^= p[i];
        for (k = 0; k < 8; k++) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320UL : crc >> 1;
    }
    return ~crc;
}

void insertion_sort(int* a, int n) {
    int i, j, v;
    for (i = 1; i < n; i++) {
        v = a[i];
        for (j = i - 1; j >= 0 && a[j] > v; j--) a[j + 1] = a[j];
        a[j + 1] = v;
    }
}

void matrix_product(void) {
    int i, j, k, s;
    for (i = 0; i < 8; i++)
        for (j = 0; j < 8; j++) {
            s = 0;
            for (k = 0; k < 8; k++) s += ma[i][k] * mb[k][j];
            mc[i][j] = s;
        }
}

int search(const char* t, const char* pattern) {
    int i, j;
    for (i = 0; t[i] != 0; i++) {
        for (j = 0; pattern[j] != 0 && t[i + j] == pattern[j]; j++)
            ;
        if (pattern[j] == 0) return i;
    }
    return -1;
}

void fir(void) {
    int n, k;
    long acc;
    for (n = 0; n < 24; n++) {
        acc = 0;
        for (k = 0; k < 16; k++) acc += (long)samples[n + k] * taps[k];
        filtered[n] = (int)(acc >> 15);
    }
}

/* Frames of the byte protocol: 0x7E, a length of at most 8, the payload and a checksum byte
   (the payload's sum); escapes 0x7D x stand for x ^ 0x20. Answers the frames whose checksum
   holds. */
int protocol(const unsigned char* s, int n) {
    enum { kIdle, kLength, kPayload, kCheck } state = kIdle;
    int i, good = 0, length = 0, got = 0, escape = 0;
    unsigned char sum = 0, c;
    for (i = 0; i < n; i++) {
        c = s[i];
        if (c == 0x7E) {
            state = kLength;
            escape = 0;
            continue;
        }
        if (c == 0x7D) {
            escape = 1;
            continue;
        }
        if (escape) {
            c ^= 0x20;
            escape = 0;
        }
        switch (state) {
        case kLength:
            if (c > 8) {
                state = kIdle;
                break;
            }
            length = c;
            got = 0;
            sum = 0;
            state = length != 0 ? kPayload : kCheck;
            break;
        case kPayload:
            sum += c;
            if (++got == length) state = kCheck;
            break;
        case kCheck:
            if (c == sum) good++;
            state = kIdle;
            break;
        default: break;
        }
    }
    return good;
}

int bit_count(const unsigned int* w, int n) {
    int i, count = 0;
    unsigned int v;
    for (i = 0; i < n; i++)
        for (v = w[i]; v != 0; v &= v - 1) count++;
    return count;
}

static void setup(void) {
    int i, j, f;
    for (i = 0; i < 64; i++) bytes[i] = (unsigned char)next();
    for (i = 0; i < 32; i++) keys[i] = (int)(next() % 2000) - 1000;
    for (i = 0; i < 8; i++)
        for (j = 0; j < 8; j++) {
            ma[i][j] = (int)(next() % 100) - 50;
            mb[i][j] = (int)(next() % 100) - 50;
        }
    for (i = 0; i < 127; i++) text[i] = (char)('a' + next() % 4);
    text[127] = 0;
    text[100] = 'a', text[101] = 'b', text[102] = 'c', text[103] = 'd', text[104] = 'a';
    for (i = 0; i < 40; i++) samples[i] = (int)(next() % 20000) - 10000;
    for (i = 0; i < 16; i++) taps[i] = (int)(next() % 4000) - 1000;
    for (i = 0, f = 0; i + 12 < 96; f++) {
        int length = f % 9;
        unsigned char sum = 0, c;
        stream[i++] = 0x7E;
        stream[i++] = (unsigned char)length;
        for (j = 0; j < length; j++) {
            c = (unsigned char)(f == 3 && j == 1 ? 0x7E : next());
            if (c == 0x7E || c == 0x7D) {
                stream[i++] = 0x7D;
                stream[i++] = (unsigned char)(c ^ 0x20);
            } else {
                stream[i++] = c;
            }
            sum += c;
        }
        stream[i++] = (unsigned char)(f % 5 == 4 ? sum + 1 : sum);
    }
    for (i = 0; i < 32; i++) words[i] = next();
}

int main(void) {
    unsigned long check = 0;
    int i;
    setup();
    bench_begin();
    check += crc16(bytes, 64);
    bench_end();
    bench_begin();
    check += crc32(bytes, 64) >> 3;
    bench_end();
    bench_begin();
    insertion_sort(keys, 32);
    bench_end();
    for (i = 0; i < 32; i++) check = check * 3 + (unsigned int)keys[i];
    bench_begin();
    matrix_product();
    bench_end();
    for (i = 0; i < 64; i++) check = check * 5 + (unsigned int)mc[i / 8][i % 8];
    bench_begin();
    check += (unsigned int)search(text, "abcda");
    bench_end();
    bench_begin();
    fir();
    bench_end();
    for (i = 0; i < 24; i++) check = check * 7 + (unsigned int)filtered[i];
    bench_begin();
    check += (unsigned int)protocol(stream, 96);
    bench_end();
    bench_begin();
    check += (unsigned int)bit_count(words, 32);
    bench_end();
    printf("checksum %lX\n", check);
    return 0;
}
