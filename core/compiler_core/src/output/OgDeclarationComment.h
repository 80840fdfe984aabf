#pragma once

namespace quillc {
class PaSymbol;
}

// Whether a list file writes a symbol's C declaration before its label: it does when the
// source lines the file shows cannot show it — a symbol declared in an included file, one
// without a place in the source, or one inside an inline function with external linkage (whose
// code may come from any module that includes it).
bool OgNeedsDeclarationComment(const quillc::PaSymbol& symbol);
