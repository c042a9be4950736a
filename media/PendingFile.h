#pragma once

// A file that appears under its final name only when it is whole. It is
// written under a hidden temporary name in the target folder (so the rename
// stays on one file system) and renamed on commit; dropped uncommitted, the
// temporary file is removed, so a cancel or an error leaves nothing behind.

#include <string>
#include <string_view>
#include <vector>

class PendingFile
{
public:
    explicit PendingFile(std::string finalPath);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Creates the temporary file; false, with a message that names the
    // folder and the reason, when the folder takes no new file.
    bool create(std::string& error);
    // Writes content to the temporary file; false with a message on failure.
    bool write(std::string_view content, std::string& error);
    const std::string& tempPath() const { return m_tempPath; }
    const std::string& finalPath() const { return m_finalPath; }

    // Renames every file into place, or none: when one rename fails, those
    // already renamed are removed again. Empty error on success.
    static bool commitAll(const std::vector<PendingFile*>& files, std::string& error);

private:
    std::string m_finalPath;
    std::string m_tempPath;
    bool m_committed = false;
};

// Writes content to path through a PendingFile.
bool WriteFileWhole(const std::string& path, std::string_view content, std::string& error);
