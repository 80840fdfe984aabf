#pragma once

// The process-wide set of lasting texts: every name the object-format reader takes from a file
// goes through it, so equal names are the same pointer (the type records compare names by
// pointer first) and stay valid until the process ends.
const char* GeInternText(const char* text);
