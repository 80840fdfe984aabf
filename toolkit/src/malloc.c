/* malloc, calloc, realloc and free over a heap in the data model's own memory: a zeroed array of
   the module, so that the default pointers reach it — 48 bytes of the register file in the
   small data model (whose variables share the 191 bytes of page 0), 2 KB of external data in
   the large one. The heap is a row of blocks, each a size word (the block's bytes with the word,
   even, the lowest bit set while in use) and its data; free neighbours are joined as the search
   walks past them. The module calls no other: the linker reports the externals of its
   unreferenced functions too. */
/* (The heap's size in the small data model also keeps every block size within a one-byte
   size_t.) */
#include <stdlib.h>

#if __DATA_MODEL__ == 0
#define HEAP_SIZE 48
#else
#define HEAP_SIZE 2048
#endif

#define WORD sizeof(size_t)

/* Words, for their alignment: every block starts at an even offset. */
static size_t words[HEAP_SIZE / WORD];
#define heap ((unsigned char *)words)

static size_t Size(unsigned char *block) { return *(size_t *)block; }

static void SetSize(unsigned char *block, size_t size) { *(size_t *)block = size; }

/* A free block joined with the free blocks after it. */
static size_t Join(unsigned char *block) {
    size_t size = Size(block), next;
    while (block + size < heap + HEAP_SIZE && ((next = Size(block + size)) & 1) == 0) size += next;
    SetSize(block, size);
    return size;
}

/* A request's block size: the data (at least a byte) and the size word rounded up to an even
   count, or 0 when beyond the heap. */
static size_t Needed(size_t n) {
    if (n > HEAP_SIZE - WORD) return 0;
    if (n == 0) n = 1;
    return (n + WORD + 1) & ~(size_t)1;
}

void *malloc(size_t n) {
    unsigned char *block;
    size_t need = Needed(n), size;
    if (need == 0) return NULL;
    if (Size(heap) == 0) SetSize(heap, HEAP_SIZE);
    for (block = heap; block < heap + HEAP_SIZE; block += size & ~(size_t)1) {
        size = Size(block);
        if (size & 1) continue;
        size = Join(block);
        if (size < need) continue;
        /* Split off the rest when it can hold a block of its own. */
        if (size - need >= WORD + 2) {
            SetSize(block + need, size - need);
            size = need;
        }
        SetSize(block, size | 1);
        return block + WORD;
    }
    return NULL;
}

void free(void *p) {
    unsigned char *block;
    if (p == NULL) return;
    block = (unsigned char *)p - WORD;
    SetSize(block, Size(block) & ~(size_t)1);
}

void *calloc(size_t count, size_t size) {
    void *p;
    if (size != 0 && count > (size_t)-1 / size) return NULL;
    p = malloc(count * size);
    if (p != NULL)
        for (size = count * size; size != 0; --size) ((unsigned char *)p)[size - 1] = 0;
    return p;
}

void *realloc(void *p, size_t n) {
    unsigned char *block, *moved;
    size_t need, size, after;
    if (p == NULL) return malloc(n);
    if (n == 0) {
        free(p);
        return NULL;
    }
    need = Needed(n);
    if (need == 0) return NULL;
    block = (unsigned char *)p - WORD;
    size = Size(block) & ~(size_t)1;
    /* Grow in place into the free blocks that follow. */
    if (size < need && block + size < heap + HEAP_SIZE && (Size(block + size) & 1) == 0) {
        after = Join(block + size);
        if (size + after >= need) {
            if (size + after - need >= WORD + 2) {
                SetSize(block + need, size + after - need);
                size = need;
            } else {
                size += after;
            }
            SetSize(block, size | 1);
        }
    }
    if (size >= need) return p;
    moved = malloc(n);
    if (moved == NULL) return NULL;
    for (size -= WORD; size != 0; --size) moved[size - 1] = ((unsigned char *)p)[size - 1];
    free(p);
    return moved;
}
