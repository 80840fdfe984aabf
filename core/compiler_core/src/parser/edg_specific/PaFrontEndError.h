#pragma once
#include <string>

// The front end's error routine as the adaptor's own services use it: reports the front end's
// numbered error (the "Pe" table) with one string argument as an error through the message
// console.
void PaReportFrontEndError(int number, const std::string& argument);
