// The viewer's own display choices: speed unit, GPS clock, event threshold,
// trip seek bar.
#include "app/ViewerPrefsDlg.h"
#include "app/ViewerSettings.h"
#include "app/ZivezoRidaraDlg.h"

void CZivezoRidaraDlg::OnViewerPrefs()
{
    ViewerPrefsDlg dialog(this, m_language, m_prefs);
    const bool ok = hooks.runViewerPrefsDialog ? hooks.runViewerPrefsDialog(dialog)
                                               : dialog.exec() == QDialog::Accepted;
    if (!ok)
        return;
    const bool tripBarChanged = dialog.prefs().tripSeekBar != m_prefs.tripSeekBar;
    m_prefs = dialog.prefs();
    WriteViewerPrefs(kViewerSettingsPath, m_prefs);
    if (tripBarChanged && !m_openPath.empty())
        setUpSeekBar();
}
