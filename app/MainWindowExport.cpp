// The main window's export commands: a clip of the open recording (or of
// its trip), and a row's sensor data as GPX or CSV.

#include "app/ExportClipDialog.h"
#include "app/SavePath.h"
#include "app/ZivezoRidaraDlg.h"
#include "media/MediaPlayer.h"
#include "media/PendingFile.h"
#include "sensors/RecordingSensors.h"
#include "sensors/TrackWriters.h"

#include <QMenu>
#include <QTreeWidget>

void CZivezoRidaraDlg::OnExportClip()
{
    const int state = m_player->GetState();
    const std::string path = m_currentRow >= 0 ? rowPath(m_currentRow) : std::string();
    // Needs an active player and a selected row with a path, as the captioned capture does.
    if ((state != kStatePlaying && state != kStatePaused) || path.empty())
        return;
    // Paused while the dialog is open, so the marks stay where they were set.
    if (state == kStatePlaying)
        OnPause();

    ExportClipSetup setup;
    setup.path = path;
    // In trip mode the marks are the seek bar's trip times.
    if (m_tripIndex >= 0)
        setup.trip = m_trip;
    // The seek bar's offset plus the player position puts the position on the same scale as
    // seekBarDurationMs.
    setup.positionMs = seekBarOffsetMs() + m_player->GetPosition();
    setup.durationMs = seekBarDurationMs();
    setup.hasRear = m_player->GetChannelCount() > 1;
    setup.language = m_language;
    // An unset chooseExportFile hook leaves the dialog to ask through AskSavePath.
    setup.chooseFile = hooks.chooseExportFile;
    ExportClipDialog dialog(setup, this);
    // runExportDialog, when set, runs the dialog in place of exec.
    if (hooks.runExportDialog)
        hooks.runExportDialog(dialog);
    else
        dialog.exec();

    // Playback resumes through OnPlay only if it was running before.
    if (state == kStatePlaying)
        OnPlay();
}

void CZivezoRidaraDlg::setUpTrackMenu()
{
    m_listFilename->setContextMenuPolicy(Qt::CustomContextMenu);
    // A right-click on a row opens its track menu at the cursor; a click on no row is ignored.
    connect(m_listFilename, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (QTreeWidgetItem* item = m_listFilename->itemAt(at))
            ShowTrackMenu(m_listFilename->indexOfTopLevelItem(item),
                          m_listFilename->viewport()->mapToGlobal(at));
    });
}

void CZivezoRidaraDlg::ShowTrackMenu(int row, const QPoint& globalPos)
{
    // Rows without a recording path get no menu.
    if (rowPath(row).empty())
        return;
    QMenu menu(this);
    const struct {
        TextId text;
        TrackFile file;
    } items[] = {
        {TextId::ExportTrackGpx, TrackFile::GpsGpx},
        {TextId::ExportTrackCsv, TrackFile::GpsCsv},
        {TextId::ExportGsensorCsv, TrackFile::GsensorCsv},
    };
    // Each action carries its row and file kind, so the chosen action tells OnExportTrack which
    // export to run.
    for (const auto& item : items)
        menu.addAction(text(item.text), this,
                       [this, row, file = item.file] { OnExportTrack(row, file); });
    menu.exec(globalPos);
}

void CZivezoRidaraDlg::OnExportTrack(int row, TrackFile file)
{
    const std::string path = rowPath(row);
    if (path.empty())
        return;
    const std::string name = path.substr(path.rfind('/') + 1);
    const std::string stem = name.substr(0, name.rfind('.'));
    // Suggested names differ by kind: "a.mp4" suggests "a.gpx", "a_gps.csv" or "a_gsensor.csv".
    const std::string suggested = file == TrackFile::GpsGpx   ? stem + ".gpx"
                                  : file == TrackFile::GpsCsv ? stem + "_gps.csv"
                                                              : stem + "_gsensor.csv";
    const QString filter =
        file == TrackFile::GpsGpx ? QStringLiteral("GPX (*.gpx)") : QStringLiteral("CSV (*.csv)");
    const std::string chosen = hooks.chooseExportFile ? hooks.chooseExportFile(this, suggested)
                                                      : AskSavePath(this, suggested, filter);
    if (chosen.empty())
        return;
    RecordingSensors sensors;
    std::string error;
    // Sensors are read from the recording at export time; a read failure skips the write and its
    // error is shown.
    bool ok = ReadRecordingSensors(path, sensors, error);
    if (ok) {
        const std::string content = file == TrackFile::GpsGpx   ? GpsGpx(sensors.fixes, path)
                                    : file == TrackFile::GpsCsv ? GpsCsv(sensors.fixes)
                                                                : GsensorCsv(sensors.samples);
        ok = WriteFileWhole(chosen, content, error);
    }
    // One message covers both steps and carries the error of whichever one failed.
    if (!ok)
        message(QString::fromStdString(
                    FormatResourceString(m_language, TextId::ExportFailed, error.c_str())),
                windowTitle(), QMessageBox::Ok);
}
