#pragma once
#include <memory>
#include <sstream>
#include <string>

#include "ToolUtil/general/GeFreshBuf.h"

// An output string stream that counts columns (from 0), so that texts built in memory can be
// tabbed and indented like those written to a console.
class GeFresh_ostrstream : public std::ostringstream {
public:
    GeFresh_ostrstream();
    ~GeFresh_ostrstream() override;

    std::string str() const { return std::ostringstream::str(); }
    int Column() const { return fresh_->Column(); }

private:
    std::unique_ptr<GeFreshBuf> fresh_;
};
