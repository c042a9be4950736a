// The main window's export commands: a clip of the open recording.

#include "app/ExportClipDialog.h"
#include "app/ZivezoRidaraDlg.h"
#include "media/MediaPlayer.h"

void CZivezoRidaraDlg::OnExportClip()
{
    const int state = m_player->GetState();
    const std::string path = m_currentRow >= 0 ? rowPath(m_currentRow) : std::string();
    if ((state != kStatePlaying && state != kStatePaused) || path.empty())
        return;
    // Paused while the dialog is open, so the marks stay where they were set.
    if (state == kStatePlaying)
        OnPause();

    ExportClipSetup setup;
    setup.path = path;
    setup.positionMs = m_player->GetPosition();
    setup.durationMs = m_player->GetDuration();
    setup.hasRear = m_player->GetChannelCount() > 1;
    setup.language = m_language;
    setup.chooseFile = hooks.chooseExportFile;
    ExportClipDialog dialog(setup, this);
    if (hooks.runExportDialog)
        hooks.runExportDialog(dialog);
    else
        dialog.exec();

    if (state == kStatePlaying)
        OnPlay();
}
