#pragma once
#include <cstdio>
#include <string>

struct yy_buffer_state;

// The scanner's input buffers, for the include stack (the generated scanner defines them).
yy_buffer_state* PbCreateFileBuffer(std::FILE* stream, int size, void* scanner);
// A buffer over a private copy of the text; it becomes the current input.
yy_buffer_state* PbScanText(const std::string& text, void* scanner);
void PbSwitchToBuffer(yy_buffer_state* buffer, void* scanner);
void PbDeleteBuffer(yy_buffer_state* buffer, void* scanner);

class PbBrowseRun;
union PbSemanticValue;
struct PbLocationRecord;

// The scanner of one browse run, and its next token.
void* PbScannerCreate(PbBrowseRun* run);
void PbScannerDestroy(void* scanner);
// Enters the first start condition with an empty start-condition stack.
void PbScannerStart(void* scanner);
int PbScannerLex(PbSemanticValue* value, PbLocationRecord* location, void* scanner);
// Whether the scanner is in its first start condition (outside directives and skipped groups).
bool PbScannerAtInitial(void* scanner);
