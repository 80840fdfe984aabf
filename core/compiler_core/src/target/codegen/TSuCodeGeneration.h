#pragma once

class SuTargetSetup;

// The code-generation step of the SAM8 set-up: the built-in assembler and the object writer are
// registered with the output generator and the target back end is built and handed to the back
// end's settings. The back end lives until the process ends, past the set-up that made it.
void TaSetupCodeGeneration(SuTargetSetup& setup);
