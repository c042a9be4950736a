// Opening what the user hands the window: a path on the command line or a
// recording or card folder dropped on it.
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
