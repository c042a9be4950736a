#pragma once

#include <functional>
#include <string>
#include <vector>

// trailview-cli's commands register themselves here, one file each
// (cmd_<name>.cpp), so adding a command touches no shared file.
struct CliCommand {
    using Run = std::function<int(const std::vector<std::string>& args)>;
    CliCommand(const char* name, const char* usage, Run run);
};

// Exit status for unreadable or invalid input.
constexpr int kExitBadInput = 2;
