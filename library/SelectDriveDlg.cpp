/*
 * Builds the drive dialog: a grid holding the title, an editable box of drive entries, a hint, a
 * folder button and OK. accept copies the box text into m_strSelected. The folder button goes
 * through chooseFolder and then takeFolder, which puts the folder in the box and calls accept, so
 * both ways end in accept. RunSelectDriveDialog runs the dialog modally on the default tables.
 */
#include "library/SelectDriveDlg.h"

#include "library/CardLayout.h"
#include "library/RemovableVolumes.h"
#include "res/StringTable.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace
{

QString text(Language language, TextId id)
{
    // The resource string is converted from std::string as UTF-8.
    return QString::fromStdString(FormatResourceString(language, id));
}

} // namespace

CSelectDriveDlg::CSelectDriveDlg(QWidget* parent, Language language,
                                 const std::string& mountInfoPath, const std::string& sysClassBlock)
    : QDialog(parent)
{
    setWindowTitle(text(language, TextId::SelectDrive));

    m_titleLabel = new QLabel(text(language, TextId::SelectDrive), this);
    m_driveBox = new QComboBox(this);
    m_driveBox->setObjectName("driveBox");
    m_driveBox->setEditable(true);
    m_driveBox->setInsertPolicy(QComboBox::InsertAlphabetically);
    m_driveBox->setMinimumContentsLength(24);
    m_hintLabel = new QLabel(text(language, TextId::SelectDriveHint), this);
    m_okButton = new QPushButton(text(language, TextId::Ok), this);
    m_okButton->setDefault(true);
    connect(m_okButton, &QPushButton::clicked, this, &CSelectDriveDlg::accept);
    m_folderButton = new QPushButton(text(language, TextId::ChooseFolder), this);
    m_folderButton->setObjectName("folderButton");
    // This is the default chooser; it can be replaced any time before the button is clicked.
    chooseFolder = [](QWidget* owner) {
        return QFileDialog::getExistingDirectory(owner);
    };
    connect(m_folderButton, &QPushButton::clicked, this, [this] {
        // A null chooser behaves like a cancelled one.
        const QString folder = chooseFolder ? chooseFolder(this) : QString();
        if (!folder.isEmpty())
            takeFolder(folder);
    });

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_titleLabel, 0, 0);
    layout->addWidget(m_driveBox, 0, 1);
    layout->addWidget(m_hintLabel, 1, 0, 1, 2);
    layout->addWidget(m_folderButton, 2, 0, Qt::AlignLeft);
    layout->addWidget(m_okButton, 2, 1, Qt::AlignRight);

    // FindRemovableVolumes sorts by mount point, so the first entry is the lowest.
    for (const auto& volume : FindRemovableVolumes(mountInfoPath, sysClassBlock)) {
        std::string root = volume.mountPoint;
        // Mount points from the table lack a trailing slash except "/". For example,
        // "/media/u/CARD" becomes "/media/u/CARD/" before DriveEntryOfRoot adds the label.
        if (root.empty() || root.back() != '/')
            root += '/';
        // decodeName uses the local file-name encoding, since mount points are byte strings and
        // not assumed to be UTF-8.
        m_driveBox->addItem(QFile::decodeName(QByteArray::fromStdString(DriveEntryOfRoot(root))));
    }
    // Nothing to offer is said in one line, not by a dialog that never shows.
    if (m_driveBox->count() > 0)
        m_driveBox->setCurrentIndex(0);
    else
        m_hintLabel->setText(text(language, TextId::NoVolumeMounted));
}

int CSelectDriveDlg::entryCount() const
{
    return m_driveBox->count();
}

void CSelectDriveDlg::accept()
{
    // currentText holds whatever is typed, not only a listed entry.
    m_strSelected = m_driveBox->currentText();
    QDialog::accept();
}

void CSelectDriveDlg::takeFolder(const QString& folder)
{
    QString root = folder;
    // The folder is given a slash so the typed path reads as a card root, like the roots taken
    // from entries.
    if (!root.endsWith('/'))
        root += '/';
    m_driveBox->setEditText(root);
    accept();
}

bool RunSelectDriveDialog(QWidget* owner, Language language, QString& entry)
{
    CSelectDriveDlg dialog(owner, language);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // m_strSelected is set only by accept, so it is read only after an OK.
    entry = dialog.m_strSelected;
    return true;
}
