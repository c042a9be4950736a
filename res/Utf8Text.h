#pragma once

// Byte strings from the card (file names, sensor text) are not promised to
// be UTF-8. These helpers decide what is valid UTF-8, once for every writer.

#include <cstdint>
#include <string>
#include <string_view>

// Length of the valid UTF-8 sequence at s[i], or 0 when it is not one.
inline size_t utf8SequenceLength(std::string_view s, size_t i)
{
    const auto byte = [&](size_t k) {
        return static_cast<unsigned char>(s[k]);
    };
    const unsigned char c = byte(i);
    size_t n = 0;
    uint32_t min = 0;
    uint32_t cp = 0;
    if (c < 0x80)
        return 1;
    if ((c & 0xE0) == 0xC0) {
        n = 2, min = 0x80, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3, min = 0x800, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4, min = 0x10000, cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size())
        return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

// The text with every byte that is not part of valid UTF-8 replaced by
// U+FFFD, and control characters dropped (for XML).
inline std::string displayText(std::string_view s)
{
    std::string out;
    for (size_t i = 0; i < s.size();) {
        const size_t n = utf8SequenceLength(s, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            if (n > 1 || static_cast<unsigned char>(s[i]) >= 0x20)
                out.append(s.substr(i, n));
            i += n;
        }
    }
    return out;
}
