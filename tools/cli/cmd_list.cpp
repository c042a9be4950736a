// trailview-cli list: the recording list of a card, in the viewer's order.

#include "library/CardLayout.h"
#include "library/RecordingList.h"
#include "tools/cli/CliCommand.h"
#include "tools/cli/CliText.h"

#include <cstdio>
#include <string>

namespace
{

// Lists a card's recordings from one folder, or from all folders when the folder is "all". The
// operand is first mapped to its card root. Rows come in the order the listing returns them, as a
// JSON array of row objects or as tab-separated lines.
const char* const kUsage = "list CARD_ROOT [--folder DRIVING|EVENT|PARKING|USER|all] [--json]";

int runList(const std::vector<std::string>& args)
{
    std::string root;
    std::string folder = "DRIVING";
    bool json = false;
    // The folder stays DRIVING unless the arguments name another one.
    if (!cardAndFolder(args, root, folder, json))
        return usageError(kUsage);

    const std::string cardRoot = CardRootOfEntry(root);
    const FolderListing listing =
        folder == "all" ? ListAllFolders(cardRoot) : ListFolder(cardRoot, folder);
    // A listing that fails, for a missing folder for instance, exits with kExitBadInput and prints
    // nothing on stdout.
    if (!listing.ok) {
        std::fprintf(stderr, "trailview-cli: %s\n", listing.error.c_str());
        return kExitBadInput;
    }
    if (json) {
        std::printf("[");
        // Each row after the first is preceded by a comma, and an empty listing prints "[]".
        for (size_t i = 0; i < listing.rows.size(); ++i) {
            const RecordingRow& row = listing.rows[i];
            std::printf("%s\n  {\"name\": %s, \"type\": %s, \"date\": %s, \"rear\": %s, "
                        "\"size\": %s, \"path\": %s}",
                        i ? "," : "", jsonText(row.name).c_str(), jsonText(row.typeCode).c_str(),
                        jsonText(row.dateText).c_str(), jsonText(row.rearMark).c_str(),
                        jsonText(row.sizeText).c_str(), jsonText(row.path).c_str());
        }
        std::printf("%s]\n", listing.rows.empty() ? "" : "\n");
        return 0;
    }
    // Tab-separated: name, type, date, rear, size, path.
    for (const RecordingRow& row : listing.rows)
        std::printf("%s\t%s\t%s\t%s\t%s\t%s\n", row.name.c_str(), row.typeCode.c_str(),
                    row.dateText.c_str(), row.rearMark.c_str(), row.sizeText.c_str(),
                    row.path.c_str());
    return 0;
}

const CliCommand listCommand("list", kUsage, runList);

} // namespace
