#pragma once

// Output and argument helpers shared by the commands.

#include "library/CardLayout.h"
#include "res/Utf8Text.h"
#include "tools/cli/CliCommand.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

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

// Prints the command's usage on standard error; the exit status for it.
inline int usageError(const char* usage)
{
    std::fprintf(stderr, "usage: trailview-cli %s\n", usage);
    return kExitBadInput;
}

// Value of "--name VALUE" at args[i]; advances i. False when it is missing.
template <typename Args> bool optionValue(const Args& args, size_t& i, std::string& value)
{
    if (i + 1 >= args.size())
        return false;
    value = args[++i];
    return true;
}

// Arguments "FILE [--format F]": false when they are not exactly that or F
// is not one of formats (the first of which is the default).
inline bool fileAndFormat(const std::vector<std::string>& args,
                          const std::vector<std::string>& formats, std::string& path,
                          std::string& format)
{
    format = formats.front();
    int files = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--format") {
            if (i + 1 >= args.size())
                return false;
            format = args[++i];
        } else {
            path = args[i];
            ++files;
        }
    }
    return files == 1 && std::find(formats.begin(), formats.end(), format) != formats.end();
}

// Arguments "OPERAND [--json] [--NAME VALUE]...": exactly one non-empty
// operand; "--json" sets json; every other "--NAME" takes the next argument
// and goes to onOption(name, value), which returns false to refuse it.
template <typename OnOption>
bool operandAndOptions(const std::vector<std::string>& args, std::string& operand, bool& json,
                       OnOption onOption)
{
    int operands = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--json") {
            json = true;
        } else if (args[i].rfind("--", 0) == 0) {
            const std::string name = args[i];
            std::string value;
            if (!optionValue(args, i, value) || !onOption(name, value))
                return false;
        } else {
            operand = args[i];
            ++operands;
        }
    }
    return operands == 1 && !operand.empty();
}

// Arguments "CARD_ROOT [--folder DRIVING|EVENT|PARKING|USER|all] [--json]".
inline bool cardAndFolder(const std::vector<std::string>& args, std::string& root,
                          std::string& folder, bool& json)
{
    return operandAndOptions(args, root, json, [&](const std::string& name, const std::string& v) {
        folder = v;
        return name == "--folder" && (v == "all" || IsRecordingFolder(v));
    });
}
