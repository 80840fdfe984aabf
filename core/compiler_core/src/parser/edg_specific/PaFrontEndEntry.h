#pragma once

// The adaptor's entry points into the C front end that the compiler's driver calls for one
// compilation, in this order: the one-time initialisation, the per-compilation initialisation, then either the
// preprocessing loop (when the front end was told to preprocess only) or the translation of the
// whole unit, then the wrap-up (PaFrontEndWrapUp) and, at the very end, the release of the
// source-file table (PaReleaseSourceFiles).
void PaInitializeFrontEnd();
void PaStartCompilation();
bool PaPreprocessOnly();
void PaPreprocessUnit();
void PaTranslateUnit();

// Registers the front end's message tables ("Pe" and "Pa") and their default severities.
void PaRegisterFrontEndMessages();
