#pragma once
#include <cstdint>
#include <string>

#include "ToolUtil/general/DiSourcePosition.h"

// The lines of the primary source file exactly as they were written (trigraphs and line
// splices included), kept for the compiler list file while the front end reads them.

class OgOutput;

// Whether a list file of the compilation shows C source lines (a C listing, or an assembler
// file with the C source mixed in): only then does the front end report its lines as written.
bool PaRawListingWanted(const OgOutput* output);

// Forgets the lines of an earlier compilation.
void PaResetRawLines();
// Called by the front end for every line it has read; `on` is false when no list file wants
// the lines.
void PaRawListingLine(bool on);
// Follows the front end's include events: '1' enters an include file, '2' leaves it.
void PaTrackIncludeDepth(char event);
// The text of the source line at a position: from the store for the primary file, else as the
// front end has the line; empty when unknown.
std::string PaSourceLineText(const DiSourcePosition& position);
// The stored text of one front-end sequence number (empty when not stored).
const std::string& PaRawLine(std::uint32_t sequence);
