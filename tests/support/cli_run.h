#pragma once

// Runs trailview-cli with arguments and captures what it prints.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

struct CliResult {
    int status = -1; // exit status, -1 when it did not exit normally
    std::string out;
    std::string err; // standard error, when it is not merged into out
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

inline void appendAll(std::FILE* from, std::string& to)
{
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, from)) > 0)
        to.append(buffer, n);
}

// Runs trailview-cli with an argument text as a shell would split it.
// stderr is merged into out when mergeErrors is set, else kept in err.
inline CliResult RunCliShell(const std::string& arguments, bool mergeErrors = false)
{
    std::string command = shellQuoted(TRAILVIEW_CLI_PATH) + " " + arguments;
    char errPath[] = "/tmp/trailview-cli-err.XXXXXX";
    const int errFd = mergeErrors ? -1 : ::mkstemp(errPath);
    if (mergeErrors)
        command += " 2>&1";
    else
        command += errFd >= 0 ? " 2>" + shellQuoted(errPath) : " 2>/dev/null";
    CliResult result;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        appendAll(pipe, result.out);
        const int status = ::pclose(pipe);
        if (WIFEXITED(status))
            result.status = WEXITSTATUS(status);
    }
    if (errFd >= 0) {
        if (std::FILE* err = ::fdopen(errFd, "rb")) {
            appendAll(err, result.err);
            std::fclose(err);
        } else {
            ::close(errFd);
        }
        ::unlink(errPath);
    }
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
