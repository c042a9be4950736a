// Opening what the user hands the window: a path on the command line or a
// recording or card folder dropped on it.
#include "app/StatusLine.h"
#include "app/ZivezoRidaraDlg.h"
#include "library/CardLayout.h"
#include "library/RecordingList.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTreeWidget>
#include <QUrl>
#include <sys/stat.h>

namespace
{
bool isDirectory(const std::string& path)
{
    struct stat st {
    };
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Paths here carry no trailing "/".
std::string parentOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

// The card a folder belongs to: the folder itself, or the card above one of
// its recording folders; empty for neither.
std::string cardHolding(const std::string& folder)
{
    if (HasCardLayout(folder + "/"))
        return folder;
    const std::string parent = parentOf(folder);
    if (IsRecordingFolder(nameOf(folder)) && HasCardLayout(parent + "/"))
        return parent;
    return {};
}

// The first local path of a drag, or empty.
std::string droppedPath(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls())
        return {};
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile())
            return QFile::encodeName(url.toLocalFile()).toStdString();
    }
    return {};
}
} // namespace

bool CZivezoRidaraDlg::OpenPath(const std::string& given)
{
    std::string path = given;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const bool isFolder = isDirectory(path);
    const std::string folder = isFolder ? path : parentOf(path);
    const std::string card = cardHolding(folder);
    if ((isFolder && card.empty()) || (!isFolder && !IsRecording(nameOf(path), false))) {
        message(text(TextId::NoCardFound), windowTitle(), QMessageBox::Ok);
        return false;
    }
    if (!card.empty()) {
        m_strDrive = QFile::decodeName(QByteArray::fromStdString(DriveEntryOfRoot(card + "/")));
        ShowFolder(QString::fromStdString(folder == card ? "DRIVING" : nameOf(folder)));
    } else {
        // A recording outside any card: its folder is the list.
        const FolderListing listing = ScanFolder(folder);
        m_listFilename->clear();
        m_strFolder = QFile::decodeName(QByteArray::fromStdString(folder));
        if (listing.ok)
            fillList(listing.rows);
    }
    if (isFolder)
        return true;
    for (int row = 0; row < rowCount(); ++row) {
        if (rowPath(row) == path) {
            OnListDoubleClicked(row);
            return m_currentRow == row;
        }
    }
    return false;
}

void CZivezoRidaraDlg::dragEnterEvent(QDragEnterEvent* event)
{
    if (!droppedPath(event->mimeData()).empty())
        event->acceptProposedAction();
}

void CZivezoRidaraDlg::dropEvent(QDropEvent* event)
{
    const std::string path = droppedPath(event->mimeData());
    if (path.empty())
        return;
    event->acceptProposedAction();
    OpenPath(path);
}

void CZivezoRidaraDlg::startCardWatcher(const CardWatcher::Roots& tables)
{
    // The watcher calls from its own thread; the window acts on its own. A
    // queued call whose window is gone is dropped by Qt.
    m_cardWatcher = std::make_unique<CardWatcher>(
        tables,
        [this](const std::string& root) {
            QMetaObject::invokeMethod(
                this, [this, root] { OnCardGone(root); }, Qt::QueuedConnection);
        },
        [this](const std::string& root) {
            QMetaObject::invokeMethod(
                this, [this, root] { OnCardOffered(root); }, Qt::QueuedConnection);
        });
    m_cardWatcher->start();
}

void CZivezoRidaraDlg::OnCardGone(const std::string& root)
{
    if (m_strDrive.isEmpty() || root != cardRoot())
        return;
    OnStop();
    m_listFilename->clear();
    m_currentRow = -1;
    m_strDrive.clear();
    showStatus(text(TextId::CardRemoved));
}

void CZivezoRidaraDlg::OnCardOffered(const std::string& root)
{
    if (!m_strDrive.isEmpty())
        return;
    const QString shown = QFile::decodeName(QByteArray::fromStdString(root));
    const QString offer = QString::fromStdString(
        FormatResourceString(m_language, TextId::CardOffered, shown.toUtf8().constData()));
    const QString entry = QFile::decodeName(QByteArray::fromStdString(DriveEntryOfRoot(root)));
    // A line with a button rather than a box: the offer arrives unasked and
    // must not stop what the user is doing.
    m_statusLine->showOffer(offer, text(TextId::OpenButton), [this, entry] {
        // Another card may have been opened since the offer was made.
        if (m_strDrive.isEmpty())
            OpenCard(entry);
    });
}
