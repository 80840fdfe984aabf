#pragma once

// What a plug-in's window factories derive from: the plug-in keeps them in a list and deletes
// them through this base when its GUI part goes.
class DpWindowFactoryBase {
public:
    virtual ~DpWindowFactoryBase() = default;
};
