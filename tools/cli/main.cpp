#include "tools/cli/CliCommand.h"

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
    static std::map<std::string, Entry> commands;
    return commands;
}

void printUsage()
{
    std::fprintf(stderr, "usage: trailview-cli COMMAND ...\n");
    for (const auto& [name, entry] : registry())
        std::fprintf(stderr, "  trailview-cli %s\n", entry.usage.c_str());
}
} // namespace

CliCommand::CliCommand(const char* name, const char* usage, Run run)
{
    registry()[name] = Entry{usage, std::move(run)};
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        printUsage();
        return kExitBadInput;
    }
    const auto it = registry().find(argv[1]);
    if (it == registry().end()) {
        std::fprintf(stderr, "trailview-cli: unknown command '%s'\n", argv[1]);
        printUsage();
        return kExitBadInput;
    }
    return it->second.run(std::vector<std::string>(argv + 2, argv + argc));
}
