// The recording list of the main window: folder buttons, view-all and OPEN.
#include "app/StatusLine.h"
#include "app/ZivezoRidaraDlg.h"
#include "library/CardLayout.h"
#include "library/RecordingList.h"

#include <QFile>
#include <QTreeWidget>

namespace
{

// The item data role that holds each row's path as raw bytes, beside the decoded text shown in
// column 5.
constexpr int kPathRole = Qt::UserRole;

} // namespace

int CZivezoRidaraDlg::rowCount() const
{
    return m_listFilename->topLevelItemCount();
}

std::string CZivezoRidaraDlg::rowPath(int row) const
{
    // Any row outside the list, such as -1 when no row is current, gives an empty path.
    if (row < 0 || row >= rowCount())
        return {};
    // Column 5's bytes as the directory gave them; the text is for show.
    return m_listFilename->topLevelItem(row)->data(5, kPathRole).toByteArray().toStdString();
}

int CZivezoRidaraDlg::rowOfPath(const std::string& path) const
{
    // This is a linear search that compares raw path bytes, and it returns -1 when no row holds
    // the path.
    for (int row = 0; row < rowCount(); ++row)
        if (rowPath(row) == path)
            return row;
    return -1;
}

void CZivezoRidaraDlg::selectRow(int row)
{
    QTreeWidgetItem* item = m_listFilename->topLevelItem(row);
    // A row outside the list, for example 0 on an empty list, leaves the current selection
    // unchanged.
    if (!item)
        return;
    // The selection is cleared first so that exactly one row ends up selected and current.
    m_listFilename->clearSelection();
    m_listFilename->setCurrentItem(item);
    item->setSelected(true);
}

void CZivezoRidaraDlg::fillList(const std::vector<RecordingRow>& rows)
{
    // Repainting stays off while every item is built and added in one batch.
    m_listFilename->setUpdatesEnabled(false);
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<int>(rows.size()));
    for (const RecordingRow& row : rows) {
        auto* item = new QTreeWidgetItem();
        const QByteArray path = QByteArray::fromStdString(row.path);
        item->setText(0, QFile::decodeName(QByteArray::fromStdString(row.name)));
        item->setText(1, QString::fromStdString(row.typeCode));
        item->setText(2, QString::fromStdString(row.dateText));
        item->setText(3, QString::fromStdString(row.rearMark));
        item->setText(4, QString::fromStdString(row.sizeText));
        item->setText(5, QFile::decodeName(path));
        item->setData(5, kPathRole, path);
        // Alignment is set only for columns that exist (six) and that have an entry in
        // m_columnAlignments, so a shorter vector leaves the later columns at their default.
        for (int c = 0; c < 6 && c < m_columnAlignments.size(); ++c)
            item->setTextAlignment(c, m_columnAlignments[c]);
        items.append(item);
    }
    m_listFilename->addTopLevelItems(items);
    m_listFilename->setUpdatesEnabled(true);
}

std::string CZivezoRidaraDlg::cardRoot() const
{
    return CardRootOfEntry(QFile::encodeName(m_strDrive).toStdString());
}

void CZivezoRidaraDlg::watchCurrentCard()
{
    // With no drive open, the watcher is handed an empty root.
    if (m_cardWatcher)
        m_cardWatcher->setCurrentCard(m_strDrive.isEmpty() ? std::string() : cardRoot());
    // A card inserted earlier is not offered over the one now open.
    if (!m_strDrive.isEmpty())
        m_statusLine->withdrawOffer();
}

void CZivezoRidaraDlg::reportMissingCard()
{
    // Clearing the drive before watching lets OnCardOffered offer a card that is inserted later.
    m_strDrive.clear();
    watchCurrentCard();
    message(text(TextId::NoCardFound), windowTitle(), QMessageBox::Ok);
}

void CZivezoRidaraDlg::ShowFolder(const QString& folder)
{
    const std::string root = cardRoot();
    m_strFolder =
        QFile::decodeName(QByteArray::fromStdString(FolderPath(root, folder.toStdString())));
    // The list is cleared and m_strFolder is set before the listing is checked, so a failed
    // listing leaves an empty list.
    m_listFilename->clear();
    const FolderListing listing = ListFolder(root, folder.toStdString());
    if (root.empty() || !listing.ok) {
        reportMissingCard();
        return;
    }
    fillList(listing.rows);
    // This selects the first row, or nothing when the folder is empty.
    selectRow(0);
    m_listFilename->viewport()->update();
    watchCurrentCard();
}

void CZivezoRidaraDlg::ShowAllFolders()
{
    const std::string root = cardRoot();
    m_listFilename->clear();
    const FolderListing listing = ListAllFolders(root);
    if (root.empty() || !listing.ok) {
        // On failure m_strFolder points at DRIVING; on success it points at USER.
        m_strFolder = QFile::decodeName(QByteArray::fromStdString(FolderPath(root, "DRIVING")));
        reportMissingCard();
        return;
    }
    m_strFolder = QFile::decodeName(QByteArray::fromStdString(FolderPath(root, "USER")));
    fillList(listing.rows);
    selectRow(0);
    m_listFilename->viewport()->update();
    watchCurrentCard();
}

void CZivezoRidaraDlg::OnOpen()
{
    if (m_strDrive.isEmpty()) {
        QString entry;
        // With no drive open, the chooseDrive hook asks for one; a missing hook or a cancel
        // returns with nothing changed.
        if (!hooks.chooseDrive || !hooks.chooseDrive(this, entry))
            return;
        m_strDrive = entry;
    }
    ShowFolder("DRIVING");
}

void CZivezoRidaraDlg::OpenCard(const QString& entry)
{
    // Unlike OnOpen, this replaces any drive already open without asking.
    m_strDrive = entry;
    ShowFolder("DRIVING");
}
