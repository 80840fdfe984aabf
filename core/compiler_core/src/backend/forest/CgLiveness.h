#pragma once
#include <cstdint>
#include <functional>
#include <vector>

class CgCvm;
class CgCvmForest;
class CgLocationSetLookup;
class CgVariableLocation;
struct CgForestBlock;

// Bits over the numbers of the function's location table, one word per 32 numbers.
using CgLocationBits = std::vector<std::uint32_t>;

// The per-block use and definition sets of the function's locations: used, defined, and
// killed (defined in the block before any use there).
void CgBlockUseScan(const CgForestBlock& block, const CgLocationSetLookup* lookup, CgLocationBits& used,
                    CgLocationBits& defined, CgLocationBits& killed);

// Solves the locations dead at the end of each block, backwards from the first block of
// `order`, which keeps `start` and is never recomputed; the others start with every bit set
// and lose the bits of locations that some successor may still read. `dead` is indexed by
// block index.
void CgDeadLocationSolver(const std::vector<CgForestBlock*>& order, const std::vector<CgLocationBits>& used,
                          const std::vector<CgLocationBits>& killed, const CgLocationBits& start,
                          std::vector<CgLocationBits>& dead);

// Sets the last-use and complete-definition flags of the block's variable references. The
// table, indexed by location number, ends holding the last reference of every location
// still open at the block's end.
void CgLastUseMarker(const CgForestBlock& block, const CgLocationSetLookup* lookup, std::vector<CgCvm*>& table,
                     const CgLocationBits& deadAtExit);

// The live-location driver: every block's live-in set and the last-use flags of the whole
// forest. `count` is the number of entries of the location table; `staysLive` says of a
// variable location whether its value is still read after the function returns.
void CgComputeLiveLocations(CgCvmForest& forest, const CgLocationSetLookup& lookup, int count,
                            const std::function<bool(const CgVariableLocation&)>& staysLive);
