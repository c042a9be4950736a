#pragma once

#include <functional>
#include <string>

// Keeps the recorder's configuration file across a card format. The bytes
// copied before the format are the only ones ever put back: a stale copy
// left in the working directory by an earlier run (perhaps of another card)
// is never restored.
class ConfigBackup
{
public:
    // Copies the card's file to backupPath (replacing an older copy) and
    // keeps its bytes. False, with the reason, when either step fails; the
    // format must not go ahead then.
    bool backUp(const std::string& cardConfigPath, const std::string& backupPath,
                std::string* error = nullptr);
    // Writes the bytes of this run's backup to the card's path, atomically.
    // False when there is no backup from this run or the write fails.
    bool restore(std::string* error = nullptr) const;
    // The same to another path: a formatted card may be mounted elsewhere.
    bool restoreTo(const std::string& cardConfigPath, std::string* error = nullptr) const;
    bool hasBackup() const { return m_hasBackup; }

private:
    bool m_hasBackup = false;
    std::string m_cardConfigPath;
    std::string m_bytes;
};

enum class CardFormatOutcome {
    Formatted,     // formatted, folders made, configuration restored
    BackupFailed,  // nothing was done to the card
    FormatFailed,  // the format failed or was cancelled; nothing restored
    RestoreFailed, // formatted, but the folders or the file could not be written
};

struct CardFormatResult {
    CardFormatOutcome outcome = CardFormatOutcome::BackupFailed;
    std::string error;
};

// Backs up the configuration to backupPath, runs formatCard (true on
// success), then creates the card folders and restores the file.
CardFormatResult FormatCardKeepingConfig(const std::string& cardRoot, const std::string& backupPath,
                                         const std::function<bool()>& formatCard);
