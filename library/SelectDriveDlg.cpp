#include "library/SelectDriveDlg.h"

#include "app/StringTable.h"
#include "library/CardLayout.h"
#include "library/RemovableVolumes.h"

#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

namespace
{

QString text(int koreanId, int englishId, bool korean)
{
    return QString::fromStdString(FormatResourceString(korean ? koreanId : englishId));
}

} // namespace

CSelectDriveDlg::CSelectDriveDlg(QWidget* parent, const std::string& mountInfoPath,
                                 const std::string& sysClassBlock)
    : QDialog(parent)
{
    // This dialog settles its language itself, by the same rule as the main window.
    const bool korean = QLocale().language() == QLocale::Korean;
    setWindowTitle(text(403, 404, korean));

    m_titleLabel = new QLabel(text(403, 404, korean), this);
    m_driveBox = new QComboBox(this);
    m_driveBox->setObjectName("driveBox");
    m_driveBox->setEditable(true);
    m_driveBox->setInsertPolicy(QComboBox::InsertAlphabetically);
    m_driveBox->setMinimumContentsLength(24);
    m_hintLabel = new QLabel(text(429, 430, korean), this);
    m_okButton = new QPushButton(text(432, 433, korean), this);
    m_okButton->setDefault(true);
    connect(m_okButton, &QPushButton::clicked, this, &CSelectDriveDlg::accept);

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_titleLabel, 0, 0);
    layout->addWidget(m_driveBox, 0, 1);
    layout->addWidget(m_hintLabel, 1, 0, 1, 2);
    layout->addWidget(m_okButton, 2, 1, Qt::AlignRight);

    // FindRemovableVolumes sorts by mount point, so the first entry is the lowest.
    for (const auto& volume : FindRemovableVolumes(mountInfoPath, sysClassBlock)) {
        std::string root = volume.mountPoint;
        if (root.empty() || root.back() != '/')
            root += '/';
        m_driveBox->addItem(QFile::decodeName(QByteArray::fromStdString(DriveEntryOfRoot(root))));
    }
    if (m_driveBox->count() > 0)
        m_driveBox->setCurrentIndex(0);
}

int CSelectDriveDlg::entryCount() const
{
    return m_driveBox->count();
}

int CSelectDriveDlg::exec()
{
    if (m_driveBox->count() == 0) {
        setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

void CSelectDriveDlg::accept()
{
    m_strSelected = m_driveBox->currentText();
    QDialog::accept();
}

bool RunSelectDriveDialog(QWidget* owner, QString& entry)
{
    CSelectDriveDlg dialog(owner);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    entry = dialog.m_strSelected;
    return true;
}
