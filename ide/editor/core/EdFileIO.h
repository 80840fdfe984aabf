#pragma once
#include <string>

#include "ide/editor/core/EdTextBuffer.h"

// Text conversion between files (UTF-8) and the editor's wide text. Bytes that are not part of
// a valid UTF-8 sequence are kept one to one as the code points U+DC80..U+DCFF, so that a file
// in another encoding is written back byte for byte.
EdString EdDecodeUtf8(const std::string& bytes);
std::string EdEncodeUtf8(const EdString& text);
void EdAppendUtf8(std::string& out, const wchar_t* text, size_t length);

// What loading found besides the text.
struct EdFileFormat {
    EdLineEndStyle lineEnds = EdLineEndStyle::CrLf;
    bool byteOrderMark = false;
};

// Reads a file's bytes into an empty buffer: every line end (CR LF, a lone LF and a lone CR)
// becomes one carriage return; the style of the first line end and a byte-order mark are kept
// on the buffer. False with the system's reason when the file cannot be read.
bool EdLoadFile(const std::string& path, EdTextBufferW& buffer, std::string& error);
void EdLoadBytes(const std::string& bytes, EdTextBufferW& buffer);

// The bytes a buffer is saved as, with the line ends of STYLE and the buffer's byte-order mark.
std::string EdSaveBytes(const EdTextBufferW& buffer, EdLineEndStyle style);

// Writes BYTES to PATH through a temporary file beside it and a rename, so that the file is
// either the old one or the new one, never a half-written one; an existing file keeps its
// permissions. False with the system's reason (the target untouched, the temporary removed).
bool EdWriteFileSafely(const std::string& path, const std::string& bytes, std::string& error);
