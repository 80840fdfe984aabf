#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/xmlkit/PxXmlNode.h"

// How an option's value is kept in the option's XML node of project and settings files: as one
// or more values named "state". A missing "state" leaves a number or flags as they were; a text
// without one is the text of one character of code 1 that marks an option not yet set.

void WriteState(PxXmlNode node, uint8_t value);
void ReadState(PxXmlNode node, uint8_t& value);
void WriteState(PxXmlNode node, unsigned int value);
void ReadState(PxXmlNode node, unsigned int& value);

// A multi-line text: one "state" per line; empty lines are not kept, and reading joins the
// lines with CR LF.
void WriteMultiLineState(PxXmlNode node, const std::string& text);
void ReadMultiLineState(PxXmlNode node, std::string& text);

// A single text, kept whole.
void WriteTextState(PxXmlNode node, const std::string& text);
void ReadTextState(PxXmlNode node, std::string& text);

// Flags as one "state" of '1' and '0' characters; reading sets at most as many flags as the
// destination has and changes nothing without a value.
void WriteState(PxXmlNode node, const std::vector<uint8_t>& flags);
void ReadState(PxXmlNode node, std::vector<uint8_t>& flags);
bool FlagsEqual(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);
