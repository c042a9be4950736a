#pragma once

#include "res/Language.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <string>

class QComboBox;
class QLabel;
class QPushButton;

// Small modal dialog in which the user names the volume that holds the
// recorder's card: an editable box of the mounted removable volumes (one
// "<mount point>/ SD CARD" entry each); a typed folder path is taken as is.
class CSelectDriveDlg : public QDialog
{
    Q_OBJECT
public:
    CSelectDriveDlg(QWidget* parent, Language language,
                    const std::string& mountInfoPath = "/proc/self/mountinfo",
                    const std::string& sysClassBlock = "/sys/class/block");

    void accept() override;

    // The desktop's folder chooser behind "Folder..."; tests replace it.
    // Returns the chosen folder, empty when cancelled.
    std::function<QString(QWidget* owner)> chooseFolder;
    // Takes a folder (a card copied to a disk) as the choice and ends with OK.
    void takeFolder(const QString& folder);

    // The box's text, taken over when the dialog ends with OK.
    QString m_strSelected;

    QComboBox* driveBox() const { return m_driveBox; }
    QLabel* hintLabel() const { return m_hintLabel; }
    QPushButton* folderButton() const { return m_folderButton; }
    int entryCount() const;

private:
    QComboBox* m_driveBox = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_hintLabel = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_folderButton = nullptr;
};

// Runs the dialog on the system's tables; true with the chosen entry on OK.
bool RunSelectDriveDialog(QWidget* owner, Language language, QString& entry);
