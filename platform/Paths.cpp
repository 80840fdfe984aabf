/*
 * Converts paths between the stored and the POSIX form by text alone, without looking at the disk,
 * so symbolic links play no part. ResolvePath joins and converts first, then splits at slashes and
 * folds the segments.
 */
#include "platform/Paths.h"

#include <vector>

namespace platform {

std::string ToPosixPath(std::string_view stored)
{
    std::string out;
    out.reserve(stored.size());
    for (char ch : stored) {
        const char c = ch == '\\' ? '/' : ch;
        if (c == '/' && !out.empty() && out.back() == '/')
            continue;
        out.push_back(c);
    }
    return out;
}

std::string ToStoredPath(std::string_view posix)
{
    std::string out(posix);
    for (char& ch : out) {
        if (ch == '/')
            ch = '\\';
    }
    return out;
}

bool IsAbsolutePath(std::string_view path)
{
    return !path.empty() && (path.front() == '/' || path.front() == '\\');
}

std::string ResolvePath(std::string_view base, std::string_view name)
{
    std::string joined = IsAbsolutePath(name) || base.empty()
        ? ToPosixPath(name)
        : ToPosixPath(std::string(base) + "/" + std::string(name));
    const bool absolute = IsAbsolutePath(joined);

    // These views point into joined, which must stay unchanged until the result is built.
    std::vector<std::string_view> parts;
    std::string_view rest(joined);
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            // From base "a/b", the name "..\..\..\c" pops b and a, then keeps one "..", giving
            // "../c"; an absolute path drops the surplus, so "/../c" becomes "/c".
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part);
            continue;
        }
        parts.push_back(part);
    }

    std::string out = absolute ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out.push_back('/');
        out.append(parts[i]);
    }
    // A relative path such as "a/.." folds to nothing and is answered as ".".
    if (out.empty())
        out = ".";
    return out;
}

}  // namespace platform
