#pragma once
#include <cstdio>
#include <map>
#include <string>

// The bytes quilla's list file shows for each source line, by line number: every filled byte
// cell of the code column counts, relocatable ones included, over all the rows of a line.
inline std::map<int, int> QuillaBytesPerLine(const std::string& list) {
    std::map<int, int> bytes;
    std::size_t pos = 0;
    while (pos < list.size()) {
        std::size_t end = list.find('\n', pos);
        if (end == std::string::npos) end = list.size();
        const std::string row = list.substr(pos, end - pos);
        pos = end + 1;
        int number = 0;
        unsigned address = 0;
        if (row.size() > 14 && std::sscanf(row.c_str(), "%d %x", &number, &address) == 2) {
            int n = 0;
            for (char c : row.substr(14, 9))
                if (c != ' ') ++n;
            bytes[number] += n / 2;
        }
    }
    return bytes;
}
