#pragma once
#include "ide/editor/core/EdText.h"
#include "ToolUtil/general/GeEvent.h"

template <class Ch>
class EdTextBuffer;

// The events of a buffer, each sent with the buffer as subject.
template <class Ch>
struct EdTextEvent;
template <>
struct EdTextEvent<wchar_t> {
    // 0: the lines from the line of OFFSET, OLDSPAN of them before, are now NEWSPAN lines;
    // 1: the whole text was replaced by loading (the other fields 0).
    int kind = 0;
    EdOffset offset = 0;
    int newSpan = 0;
    int oldSpan = 0;
};

template <class Ch>
struct EdBufStateEvent;
template <>
struct EdBufStateEvent<wchar_t> {
    int languageKind = 0;  // 0 plain text, 1 C and C++, 2 assembler
};

template <class Ch>
struct EdViewEvent;
template <>
struct EdViewEvent<wchar_t> {
    // The display of lines must be recomputed: from the line of OFFSET to LASTLINE when
    // WHOLELINES, else the line of OFFSET only.
    EdOffset offset = 0;
    long long lastLine = 0;
    bool wholeLines = false;
};

using EdTextEventW = GeSubjectEvent<EdTextEvent<wchar_t>, EdTextBuffer<wchar_t>*>;
using EdBufStateEventW = GeSubjectEvent<EdBufStateEvent<wchar_t>, EdTextBuffer<wchar_t>*>;
using EdViewEventW = GeSubjectEvent<EdViewEvent<wchar_t>, EdTextBuffer<wchar_t>*>;
