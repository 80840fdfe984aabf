#pragma once
struct DbProcFunctions_1;

// The evaluator's part of the kernel's session life cycle.

// Session start: the proxy types stand for this processor's types, the evaluator's state is made.
void DeBindSession(const DbProcFunctions_1* processor);
// Around loading an application: literals stop keeping their values when a load starts; once the
// file has been read the state is rebuilt on the new debug information. The loader marks the
// application loaded (DeSetApplicationLoaded) when a normal-mode load has reset the target.
void DeApplicationLoadStarts();
void DeApplicationLoadDone();
// Session end: the state, the macro symbols and the proxy types go.
void DeUnbindSession();
