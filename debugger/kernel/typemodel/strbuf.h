#pragma once
#include <cstddef>
#include <cstdio>

// A text sink of the type-record code: either it accumulates a growing text, or it writes each
// piece out at once (through an output callback, or to a standard C stream). Memory goes through
// the caller's allocation callbacks; nothing throws.
struct strbuf {
    std::size_t length;
    std::size_t capacity;
    char* text;
    int accumulate;  // 1: grow the text; 0: write out
    void (*output)(const char* text, void* target);
    void* target;    // the output callback's target, or the FILE* written to without a callback
    void* (*alloc)(std::size_t size);
    void (*free)(void* block);
};

// An accumulating sink with a 200-byte text holding the empty text; null when memory runs out.
strbuf* strbuf_new(void* (*alloc)(std::size_t), void (*free)(void*));
// A sink that writes every piece to `target` (a FILE*, unless an output callback is set).
strbuf* strbuf_new_file(void* (*alloc)(std::size_t), void* target, void (*free)(void*));
void strbuf_set_output(strbuf* sink, void (*output)(const char* text, void* target));
void strbuf_append(strbuf* sink, const char* text);
// printf-style; the format "%s" passes its argument through as it stands. Answers the length of
// the text produced.
int strbuf_printf(strbuf* sink, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The accumulated text (empty for a write-out sink).
const char* strbuf_text(const strbuf* sink);
void strbuf_free(strbuf* sink);
