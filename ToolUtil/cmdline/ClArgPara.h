#pragma once

// What offering a word to an option or a parser gives: no match; a match whose parameter, if
// any, stood in the same word; or a match that takes the following word as its parameter.
enum class ClArgPara { kNoMatch = 0, kMatched = 1, kMatchedParaNext = 2 };
