#pragma once

// Runs trailview-cli with arguments and captures what it prints.

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vector>

struct CliResult {
    int status = -1; // exit status, -1 when it did not exit normally
    std::string out;
};

inline std::string shellQuoted(const std::string& s)
{
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    q += '\'';
    return q;
}

// Runs trailview-cli with an argument text as a shell would split it.
// stderr is merged into out only when mergeErrors is set.
inline CliResult RunCliShell(const std::string& arguments, bool mergeErrors = false)
{
    std::string command = shellQuoted(TRAILVIEW_CLI_PATH) + " " + arguments;
    command += mergeErrors ? " 2>&1" : " 2>/dev/null";
    CliResult result;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.out.append(buffer, n);
    const int status = ::pclose(pipe);
    if (WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    return result;
}

inline CliResult RunCli(const std::vector<std::string>& args, bool mergeErrors = false)
{
    std::string arguments;
    for (const std::string& a : args) {
        if (!arguments.empty())
            arguments += ' ';
        arguments += shellQuoted(a);
    }
    return RunCliShell(arguments, mergeErrors);
}
