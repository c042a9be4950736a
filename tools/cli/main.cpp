/*
 * Entry point of trailview-cli. Commands register themselves by constructing a CliCommand, which
 * adds them to a map keyed by name, and main runs the one named by the first argument. Logging is
 * set from the environment first, and --verbose anywhere in the arguments then raises it to debug.
 * Help goes to stdout with status 0. No command, or an unknown one, prints usage to stderr and
 * returns kExitBadInput.
 */
#include "media/Log.h"
#include "tools/cli/CliCommand.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace
{
struct Entry {
    std::string usage;
    CliCommand::Run run;
};

std::map<std::string, Entry>& registry()
{
    // Function-local static, so CliCommand objects built during static initialisation in other
    // files find the map already constructed. Because it is a std::map, usage lines print sorted
    // by name.
    static std::map<std::string, Entry> commands;
    return commands;
}

void printUsage(std::FILE* to)
{
    std::fprintf(to, "usage: trailview-cli [--verbose] COMMAND ...\n");
    for (const auto& [name, entry] : registry())
        std::fprintf(to, "  trailview-cli %s\n", entry.usage.c_str());
    std::fprintf(to, "--verbose (or TRAILVIEW_LOG=error|warning|info|debug) prints diagnostics "
                     "on standard error.\n");
}
} // namespace

CliCommand::CliCommand(const char* name, const char* usage, Run run)
{
    registry()[name] = Entry{usage, std::move(run)};
}

int main(int argc, char** argv)
{
    Log::setLevelFromEnvironment();
    std::vector<std::string> args(argv + 1, argv + argc);
    // --verbose may stand before or after the command.
    const auto verbose = std::remove(args.begin(), args.end(), std::string("--verbose"));
    if (verbose != args.end())
        Log::setLevel(Log::Level::Debug);
    args.erase(verbose, args.end());

    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        printUsage(stdout);
        return 0;
    }
    if (args.empty()) {
        printUsage(stderr);
        return kExitBadInput;
    }
    const auto it = registry().find(args[0]);
    if (it == registry().end()) {
        std::fprintf(stderr, "trailview-cli: unknown command '%s'\n", args[0].c_str());
        printUsage(stderr);
        return kExitBadInput;
    }
    return it->second.run(std::vector<std::string>(args.begin() + 1, args.end()));
}
