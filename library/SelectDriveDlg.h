#pragma once

#include "res/Language.h"

#include <QDialog>
#include <QString>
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

    // Ends as cancelled at once, without showing, when no volume is offered.
    int exec() override;
    void accept() override;

    // The box's text, taken over when the dialog ends with OK.
    QString m_strSelected;

    QComboBox* driveBox() const { return m_driveBox; }
    int entryCount() const;

private:
    QComboBox* m_driveBox = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_hintLabel = nullptr;
    QPushButton* m_okButton = nullptr;
};

// Runs the dialog on the system's tables; true with the chosen entry on OK.
bool RunSelectDriveDialog(QWidget* owner, Language language, QString& entry);
