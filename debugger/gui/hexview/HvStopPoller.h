#pragma once

// Asked by the long loops of the hex views and their documents (searches, replace all) from time
// to time whether the user wants them to stop. The find and replace dialogs implement it.
class HvStopPoller {
public:
    virtual ~HvStopPoller() = default;
    virtual bool ShouldStop() = 0;
};
