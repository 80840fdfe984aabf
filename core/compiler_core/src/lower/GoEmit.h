#pragma once

class BeBackend;
class BeInput;
class GoCallGraphObjects;

// The last step of a module's optimization: every object still in the module's list goes to
// the back end in list order, data objects as they are and functions through the lowering to
// their forests.
void GoEmitAll(GoCallGraphObjects& module, BeInput& input);

// The optimizer's module lowering (GoMain::SetModuleLowering): the whole module to a back end
// that has a code generator's factory; false, with nothing handed over, for one that has none.
bool GoLowerModule(GoCallGraphObjects& module, BeBackend& backEnd);
