/*
 * Collects text in memory or passes it on piece by piece, depending on how the sink was made.
 * Appending and formatting both end in Put, which picks the route: the growing text, the callback,
 * or the stream. Each sink carries the allocation callbacks it was created with, and they serve
 * its text as well as the sink itself.
 */
#include "debugger/kernel/typemodel/strbuf.h"

#include <cstdarg>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t kInitialCapacity = 200;

// Appends `size` characters; a failed allocation drops the piece and keeps the text intact.
void Accumulate(strbuf* sink, const char* text, std::size_t size) {
    if (sink->length + size + 1 > sink->capacity) {
        std::size_t capacity = sink->capacity * 2;
        // Used when doubling is not enough. At capacity 200 with 150 characters held, adding 100
        // needs 251 and gets 400, while adding 500 needs 651 and gets 150 + 1000 + 1 = 1151.
        if (capacity < sink->length + size + 1) capacity = sink->length + 2 * size + 1;
        char* grown = static_cast<char*>(sink->alloc(capacity));
        if (!grown) return;
        std::memcpy(grown, sink->text, sink->length + 1);
        sink->free(sink->text);
        sink->text = grown;
        sink->capacity = capacity;
    }
    std::memcpy(sink->text + sink->length, text, size);
    sink->length += size;
    sink->text[sink->length] = '\0';
}

void Put(strbuf* sink, const char* text, std::size_t size) {
    if (sink->accumulate) {
        Accumulate(sink, text, size);
    } else if (sink->output) {
        // The callback receives no size, so the piece must be zero-terminated; the stream branch
        // below relies on size instead.
        sink->output(text, sink->target);
    } else if (sink->target) {
        std::fwrite(text, 1, size, static_cast<std::FILE*>(sink->target));
    }
}

// The formatting buffer, shared by all sinks (they are used on one thread); it grows to every
// text, so no format can overrun it.
std::string& FormatBuffer() {
    static std::string buffer;
    return buffer;
}

}  // namespace

strbuf* strbuf_new(void* (*alloc)(std::size_t), void (*free)(void*)) {
    auto* sink = static_cast<strbuf*>(alloc(sizeof(strbuf)));
    if (!sink) return nullptr;
    char* text = static_cast<char*>(alloc(kInitialCapacity));
    if (!text) {
        free(sink);
        return nullptr;
    }
    text[0] = '\0';
    *sink = strbuf{0, kInitialCapacity, text, 1, nullptr, nullptr, alloc, free};
    return sink;
}

strbuf* strbuf_new_file(void* (*alloc)(std::size_t), void* target, void (*free)(void*)) {
    auto* sink = static_cast<strbuf*>(alloc(sizeof(strbuf)));
    if (!sink) return nullptr;
    *sink = strbuf{0, 0, nullptr, 0, nullptr, target, alloc, free};
    return sink;
}

void strbuf_set_output(strbuf* sink, void (*output)(const char* text, void* target)) { sink->output = output; }

void strbuf_append(strbuf* sink, const char* text) { Put(sink, text, std::strlen(text)); }

int strbuf_printf(strbuf* sink, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // A lone "%s" skips the formatting buffer and both formatting passes.
    if (std::strcmp(format, "%s") == 0) {
        const char* text = va_arg(args, const char*);
        va_end(args);
        const std::size_t size = std::strlen(text);
        Put(sink, text, size);
        return static_cast<int>(size);
    }
    // The first pass only measures, and it uses up its argument list, so it works on a copy and
    // leaves args for the real formatting.
    va_list measure;
    va_copy(measure, args);
    const int size = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (size < 0) {
        va_end(args);
        return 0;
    }
    std::string& buffer = FormatBuffer();
    buffer.resize(static_cast<std::size_t>(size) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    Put(sink, buffer.data(), static_cast<std::size_t>(size));
    return size;
}

const char* strbuf_text(const strbuf* sink) { return sink->text ? sink->text : ""; }

// Accepts null. A write-out sink has no text to free, and its target is left as it is, so a FILE*
// stays open.
void strbuf_free(strbuf* sink) {
    if (!sink) return;
    void (*free)(void*) = sink->free;
    if (sink->text) free(sink->text);
    free(sink);
}
