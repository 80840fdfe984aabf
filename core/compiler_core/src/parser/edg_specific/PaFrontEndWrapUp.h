#pragma once

// Finishes the front end's translation of the unit and closes its preprocessing-output and
// cross-reference files, reporting a file that cannot be written (front-end error 189).
void PaFrontEndWrapUp();

// Releases the front end's table of source files.
void PaReleaseSourceFiles();
