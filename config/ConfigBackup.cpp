/*
 * Keeps the card's configuration file across a format. backUp reads the file whole, writes a copy
 * to backupPath, and only then keeps the path and bytes in memory; restore writes those in-memory
 * bytes, never the copy on disk. FormatCardKeepingConfig chains the backup, the caller's format
 * callback, and folder creation plus restore, stopping at the first step that fails and naming
 * that step in the outcome.
 */
#include "config/ConfigBackup.h"

#include "config/Profile.h"
#include "library/CardLayout.h"

bool ConfigBackup::backUp(const std::string& cardConfigPath, const std::string& backupPath,
                          std::string* error)
{
    // Cleared first, so a second backUp that fails leaves nothing from the earlier call to
    // restore.
    m_hasBackup = false;
    std::string bytes;
    if (!ReadWholeFile(cardConfigPath, bytes, error))
        return false;
    if (!WriteFileAtomically(backupPath, bytes, error))
        return false;
    m_cardConfigPath = cardConfigPath;
    m_bytes = std::move(bytes);
    m_hasBackup = true;
    return true;
}

bool ConfigBackup::restore(std::string* error) const
{
    return restoreTo(m_cardConfigPath, error);
}

bool ConfigBackup::restoreTo(const std::string& cardConfigPath, std::string* error) const
{
    if (!m_hasBackup) {
        if (error)
            *error = "no configuration backup was made in this run";
        return false;
    }
    return WriteFileAtomically(cardConfigPath, m_bytes, error);
}

CardFormatResult FormatCardKeepingConfig(const std::string& cardRoot, const std::string& backupPath,
                                         const std::function<bool()>& formatCard)
{
    CardFormatResult result;
    ConfigBackup backup;
    std::string error;
    // An empty root short-circuits before backUp, so no file path is built from it.
    if (cardRoot.empty() || !backup.backUp(ConfigFilePath(cardRoot), backupPath, &error)) {
        result.outcome = CardFormatOutcome::BackupFailed;
        result.error = cardRoot.empty() ? "no card chosen"
                                        : "the configuration file could not be backed up (" +
                                              error + "); the card was not formatted";
        return result;
    }
    if (!formatCard()) {
        result.outcome = CardFormatOutcome::FormatFailed;
        result.error = "the card format failed or was cancelled";
        return result;
    }
    // Folders are created before the file is put back. error holds whichever of the two steps
    // failed, and the message points to backupPath, where the copy still lies.
    if (!CreateCardFolders(cardRoot, &error) || !backup.restore(&error)) {
        result.outcome = CardFormatOutcome::RestoreFailed;
        result.error = "the card was formatted but its configuration file could not be put "
                       "back (" +
                       error + "); a copy is in " + backupPath;
        return result;
    }
    result.outcome = CardFormatOutcome::Formatted;
    return result;
}
