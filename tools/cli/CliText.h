#pragma once

// Output helpers shared by the commands that print JSON.

#include "res/Utf8Text.h"

#include <cstdio>
#include <string>
#include <string_view>

// A JSON string literal. File names are bytes: a byte that is not part of
// valid UTF-8 becomes U+FFFD, so the output stays valid JSON.
inline std::string jsonText(std::string_view s)
{
    std::string out = "\"";
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const size_t n = utf8SequenceLength(s, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        if (n > 1) {
            out.append(s.substr(i, n));
            i += n;
            continue;
        }
        ++i;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Value of "--name VALUE" at args[i]; advances i. False when it is missing.
template <typename Args> bool optionValue(const Args& args, size_t& i, std::string& value)
{
    if (i + 1 >= args.size())
        return false;
    value = args[++i];
    return true;
}
