#pragma once
#include <map>
#include <string>

// The functions that the target treats as intrinsics, by name, with their intrinsic numbers.
// One map per process, filled by the target while it sets up and asked by the code generator
// whether a called function is an intrinsic (Contains first, then Number).
class IntrinsicMap {
public:
    static IntrinsicMap& Instance();
    // A name given twice is reported and takes the later number.
    void Insert(const std::string& name, int number);
    // An absent name is reported; the answer is then 0.
    int Number(const std::string& name) const;
    bool Contains(const std::string& name) const;

private:
    std::map<std::string, int> numbers_;
};
