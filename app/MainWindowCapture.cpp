// The main window's capture and recorder-settings commands.

#include "app/CaptureCommand.h"
#include "app/ZivezoRidaraDlg.h"
#include "config/SettingDlg.h"
#include "library/CardLayout.h"
#include "media/MediaPlayer.h"

#include <QFile>
#include <QFileDialog>
#include <ctime>
#include <fstream>

void CZivezoRidaraDlg::OnCapture()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);

    CaptureHooks capture;
    capture.chooseFile = [this](const std::string& suggested) {
        if (hooks.chooseCaptureFile)
            return hooks.chooseCaptureFile(this, suggested);
        const QString chosen = QFileDialog::getSaveFileName(
            this, QString(), QFile::decodeName(QByteArray::fromStdString(suggested)),
            QStringLiteral("jpeg file (*.jpg)"));
        return QFile::encodeName(chosen).toStdString();
    };
    // As the PLAY button does, so the position refresh waits for the worker.
    capture.resume = [this] {
        startPlayback();
        update();
    };
    capture.reportFailure = [this](const std::vector<std::string>& failed) {
        QString files;
        for (const std::string& f : failed)
            files += '\n' + QFile::decodeName(QByteArray::fromStdString(f));
        message(QString::fromStdString(FormatResourceString(m_language, TextId::CaptureFailed,
                                                            files.toUtf8().constData())),
                windowTitle(), QMessageBox::Ok);
    };
    RunCapture(QFile::encodeName(m_strDrive).toStdString(), *m_player, local, capture);
}

void CZivezoRidaraDlg::OnSetting()
{
    const int state = m_player->GetState();
    if (state == kStatePlaying || state == kStatePaused)
        OnPause();

    if (m_strDrive.isEmpty()) {
        QString entry;
        if (!hooks.chooseDrive || !hooks.chooseDrive(this, entry))
            return;
        m_strDrive = entry;
    }

    const std::string path = ConfigFilePath(cardRoot());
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
        return hooks.messageBox &&
               hooks.messageBox(owner, text, caption, QMessageBox::Yes | QMessageBox::No) ==
                   QMessageBox::Yes;
    };
    env.formatter = hooks.cardFormatter;
    // The player lets go of the card's files before it is unmounted.
    env.releaseCard = [this] {
        OnStop();
    };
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
