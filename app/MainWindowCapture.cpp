// The main window's capture and recorder-settings commands.

#include "app/CaptionedSnapshot.h"
#include "app/CaptureCommand.h"
#include "app/SavePath.h"
#include "app/ZivezoRidaraDlg.h"
#include "config/SettingDlg.h"
#include "library/CardLayout.h"
#include "media/MediaPlayer.h"

#include <QFile>
#include <ctime>
#include <fstream>

void CZivezoRidaraDlg::OnCapture()
{
    // The local time only seeds the suggested file name.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);

    CaptureHooks capture;
    // The window's chooseCaptureFile hook replaces the save dialog when set; otherwise AskSavePath
    // asks with a JPEG filter.
    capture.chooseFile = [this](const std::string& suggested) {
        if (hooks.chooseCaptureFile)
            return hooks.chooseCaptureFile(this, suggested);
        return AskSavePath(this, suggested, QStringLiteral("jpeg file (*.jpg)"));
    };
    // As the PLAY button does, so the position refresh waits for the worker.
    capture.resume = [this] {
        startPlayback();
        update();
    };
    // All failed paths go into one CaptureFailed message, each on its own line.
    capture.reportFailure = [this](const std::vector<std::string>& failed) {
        QString files;
        for (const std::string& f : failed)
            files += '\n' + QFile::decodeName(QByteArray::fromStdString(f));
        message(QString::fromStdString(FormatResourceString(m_language, TextId::CaptureFailed,
                                                            files.toUtf8().constData())),
                windowTitle(), QMessageBox::Ok);
    };
    // The drive is passed in the local file-name encoding; an empty drive makes RunCapture do
    // nothing.
    RunCapture(QFile::encodeName(m_strDrive).toStdString(), *m_player, local, capture);
}

void CZivezoRidaraDlg::OnCaptionedCapture()
{
    const int state = m_player->GetState();
    const std::string recording = m_currentRow >= 0 ? rowPath(m_currentRow) : std::string();
    // Needs a playing or paused player and a selected row with a known path; otherwise nothing
    // happens.
    if ((state != kStatePlaying && state != kStatePaused) || recording.empty())
        return;
    // Paused while the dialog is open, so the picture is the one on screen.
    m_player->Pause();

    SnapshotFacts facts;
    // Only the file name goes into the caption; rfind yields npos without a slash, and npos + 1
    // wraps to 0.
    facts.recordingName = recording.substr(recording.rfind('/') + 1);
    facts.positionMs = m_player->GetPosition();
    CGPSData fix;
    // Speed and position come only from a last fix that exists and is marked valid; otherwise the
    // caption says there is no fix.
    if (m_textData.lastFix(fix) && fix.m_valid) {
        facts.hasFix = true;
        facts.speedKmh = fix.GetSpeed();
        facts.latitude = fix.GetLatitude();
        facts.longitude = fix.GetLongitude();
    }
    const CTextData::Snapshot sensors = m_textData.snapshot();
    if (!sensors.gsensor.empty()) {
        // The newest G-sensor sample is the last one in the snapshot.
        const CGSensorData& g = sensors.gsensor.back();
        facts.hasG = true;
        facts.gx = g.m_x;
        facts.gy = g.m_y;
        facts.gz = g.m_z;
    }

    const std::string name = facts.recordingName;
    // The extension is replaced: "a.mp4" suggests "a_captioned.jpg".
    const std::string suggested = name.substr(0, name.rfind('.')) + "_captioned.jpg";
    std::string chosen = hooks.chooseCaptureFile
                             ? hooks.chooseCaptureFile(this, suggested)
                             : AskSavePath(this, suggested, QStringLiteral("jpeg file (*.jpg)"));
    if (!chosen.empty()) {
        // Any name not ending in ".jpg", compared case-sensitively, gets it appended, so "x"
        // becomes "x.jpg".
        if (chosen.size() < 4 || chosen.compare(chosen.size() - 4, 4, ".jpg") != 0)
            chosen += ".jpg";
        std::string error;
        // The path and the reason follow the CaptureFailed text, each on its own line.
        if (!SaveCaptionedSnapshot(*m_player, facts, chosen, error))
            message(QString::fromStdString(FormatResourceString(
                        m_language, TextId::CaptureFailed, ("\n" + chosen + "\n" + error).c_str())),
                    windowTitle(), QMessageBox::Ok);
    }
    // Playback restarts only if it was running, whether or not a picture was saved; a paused
    // player stays paused.
    if (state == kStatePlaying) {
        startPlayback();
        update();
    }
}

void CZivezoRidaraDlg::OnSetting()
{
    // An active player is paused for the dialog and is not resumed afterwards.
    const int state = m_player->GetState();
    if (state == kStatePlaying || state == kStatePaused)
        OnPause();

    if (m_strDrive.isEmpty()) {
        QString entry;
        // Without a drive, the chooseDrive hook must supply one; with no hook or a refusal the
        // command ends.
        if (!hooks.chooseDrive || !hooks.chooseDrive(this, entry))
            return;
        m_strDrive = entry;
    }

    const std::string path = ConfigFilePath(cardRoot());
    // The settings need the card's config file; no card root or a file that will not open is
    // reported as a missing card.
    if (cardRoot().empty() || !std::ifstream(path, std::ios::binary).is_open()) {
        reportMissingCard();
        return;
    }

    SettingDlgEnvironment env;
    env.language = m_language;
    env.appTitle = windowTitle();
    // Message boxes go through the window's hook, so tests answer them.
    env.inform = [this](QWidget* owner, const QString& caption, const QString& text) {
        if (hooks.messageBox)
            hooks.messageBox(owner, text, caption, QMessageBox::Ok);
    };
    env.askYesNo = [this](QWidget* owner, const QString& caption, const QString& text) {
        // Without a messageBox hook every question counts as No, and informs show nothing.
        return hooks.messageBox &&
               hooks.messageBox(owner, text, caption, QMessageBox::Yes | QMessageBox::No) ==
                   QMessageBox::Yes;
    };
    env.formatter = hooks.cardFormatter;
    // The player lets go of the card's files before it is unmounted.
    env.releaseCard = [this] {
        OnStop();
    };
    // The dialog gets the config path and the drive in the local file-name encoding.
    CSettingDlg dialog(this, path, QFile::encodeName(m_strDrive).toStdString(), env);
    if (hooks.runSettingDialog)
        hooks.runSettingDialog(dialog);
    else
        dialog.exec();

    if (dialog.cardFormatted()) {
        // The card may have come back at another mount point.
        m_strDrive = QFile::decodeName(QByteArray::fromStdString(dialog.driveEntry()));
        ShowFolder("DRIVING");
    }
}
