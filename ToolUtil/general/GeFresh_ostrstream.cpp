#include "ToolUtil/general/GeFresh_ostrstream.h"

GeFresh_ostrstream::GeFresh_ostrstream() : fresh_(std::make_unique<GeFreshBuf>(*this)) {}

// The column buffer goes first and hands the stream its string buffer back.
GeFresh_ostrstream::~GeFresh_ostrstream() { fresh_.reset(); }
