#pragma once

class BeInput;
class GoCallGraphObjects;

// The last step of a module's optimization: every object still in the module's list goes to
// the back end in list order, data objects as they are and functions through the lowering to
// their forests.
void GoEmitAll(GoCallGraphObjects& module, BeInput& input);
