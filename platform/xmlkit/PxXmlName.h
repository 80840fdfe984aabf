#pragma once
#include <string>
#include <string_view>

// The escaping of element names shared by the node and the tree: any name the caller gives is
// written as a well-formed XML name and read back unchanged.
namespace pxxml {

// An XML name stays as it is; any other byte becomes _xHH_, and so does a '_' that starts
// "_x", so decoding is unambiguous.
std::string EncodeName(std::string_view name);
std::string DecodeName(std::string_view encoded);

}  // namespace pxxml
