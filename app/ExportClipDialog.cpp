/*
 * Runs the clip-export dialog: marks are edited in seconds, turned into recording spans and handed
 * to ExportClipWithTrack on a worker thread. The constructor sets the default marks and camera
 * choice. startExport asks for the output path, builds a ClipRequest carrying a pointer to
 * m_cancelRequested and a progress callback, and starts m_worker. The worker posts onProgress and
 * finally onDone back to the dialog's thread, where onDone joins the thread, so running(), the
 * thread's joinability, stays true until the result is shown. reject and the destructor stop a
 * running export through the shared cancel flag.
 */
#include "app/ExportClipDialog.h"

#include "app/SavePath.h"
#include "sensors/ClipWithTrack.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace
{

// Default stretch: this much before and after the position.
constexpr int64_t kDefaultHalfSpanMs = 15000;

// Stored as each combo entry's data, so the choice is read by value rather than by row; without a
// rear camera only kFront is offered.
enum CameraChoice { kFront, kRear, kBothMp4, kBothMkv };

// One decimal place of seconds: 62,500 ms gives "62.5".
QString secondsText(int64_t ms)
{
    return QString::number(static_cast<double>(ms) / 1000.0, 'f', 1);
}

} // namespace

ExportClipDialog::ExportClipDialog(ExportClipSetup setup, QWidget* parent)
    : QDialog(parent), m_setup(std::move(setup))
{
    setWindowTitle(text(TextId::ExportTitle));
    const double lengthS = static_cast<double>(m_setup.durationMs) / 1000.0;
    // Each field spans 0 to the recording or trip length and steps by one second.
    auto secondsField = [&](int64_t ms) {
        auto* field = new QDoubleSpinBox(this);
        field->setRange(0.0, lengthS);
        field->setDecimals(1);
        field->setSingleStep(1.0);
        field->setValue(static_cast<double>(ms) / 1000.0);
        return field;
    };
    // Default marks lie 15 s either side of the position, clamped to the length: at 5 s into a 60
    // s recording they are 0 and 20 s.
    const int64_t from = std::max<int64_t>(0, m_setup.positionMs - kDefaultHalfSpanMs);
    const int64_t to = std::min(m_setup.durationMs, m_setup.positionMs + kDefaultHalfSpanMs);
    m_from = secondsField(from);
    m_to = secondsField(to);
    auto* markStart = new QPushButton(text(TextId::ExportMarkStart), this);
    auto* markEnd = new QPushButton(text(TextId::ExportMarkEnd), this);
    // The mark buttons keep the position taken at construction; they do not follow later playback.
    const double hereS = static_cast<double>(m_setup.positionMs) / 1000.0;
    connect(markStart, &QPushButton::clicked, this, [this, hereS] { m_from->setValue(hereS); });
    connect(markEnd, &QPushButton::clicked, this, [this, hereS] { m_to->setValue(hereS); });

    m_camera = new QComboBox(this);
    m_camera->addItem(text(TextId::ExportFront), kFront);
    if (m_setup.hasRear) {
        m_camera->addItem(text(TextId::ExportRear), kRear);
        m_camera->addItem(text(TextId::ExportBothMp4), kBothMp4);
        m_camera->addItem(text(TextId::ExportBothMkv), kBothMkv);
        // Index 2 is both cameras in MP4, the default whenever a rear camera exists.
        m_camera->setCurrentIndex(2);
    }

    auto* form = new QFormLayout;
    auto* fromRow = new QHBoxLayout;
    fromRow->addWidget(m_from);
    fromRow->addWidget(markStart);
    auto* toRow = new QHBoxLayout;
    toRow->addWidget(m_to);
    toRow->addWidget(markEnd);
    form->addRow(text(TextId::ExportFrom), fromRow);
    form->addRow(text(TextId::ExportTo), toRow);
    form->addRow(text(TextId::ExportCameras), m_camera);

    auto* note = new QLabel(text(TextId::ExportKeyFrameNote), this);
    note->setWordWrap(true);
    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_export = new QPushButton(text(TextId::ExportButton), this);
    m_cancel = new QPushButton(text(TextId::Cancel), this);
    connect(m_export, &QPushButton::clicked, this, &ExportClipDialog::startExport);
    connect(m_cancel, &QPushButton::clicked, this, &ExportClipDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_export);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(m_progress);
    layout->addWidget(m_status);
    layout->addLayout(buttons);
    m_export->setDefault(true);
    setMinimumWidth(420);
}

ExportClipDialog::~ExportClipDialog()
{
    // Setting the cancel flag before joining lets a running export stop early instead of holding
    // up destruction until it finishes.
    m_cancelRequested = true;
    if (m_worker.joinable())
        m_worker.join();
}

QString ExportClipDialog::text(TextId id) const
{
    // Texts come from the string table in the setup's language.
    return QString::fromStdString(FormatResourceString(m_setup.language, id));
}

std::vector<ClipSpan> ExportClipDialog::spans() const
{
    // Seconds are rounded to the nearest millisecond: 12.3 s gives 12300.5, truncated to 12300.
    const int64_t fromMs = static_cast<int64_t>(m_from->value() * 1000.0 + 0.5);
    const int64_t toMs = static_cast<int64_t>(m_to->value() * 1000.0 + 0.5);
    // Without a trip the marks are positions in the open recording, so one span covers them; with
    // a trip, TripSpans splits trip time into per-recording spans.
    if (m_setup.trip.recordings.empty())
        return {{m_setup.path, fromMs, toMs}};
    return TripSpans(m_setup.trip, fromMs, toMs);
}

ClipRequest ExportClipDialog::request(const std::string& outStem) const
{
    ClipRequest r;
    r.spans = spans();
    // kBothMp4 and any other value leave the request's default cameras and container; kBothMkv
    // changes only the container.
    switch (m_camera->currentData().toInt()) {
    case kFront:
        r.cameras = ClipCameras::Front;
        break;
    case kRear:
        r.cameras = ClipCameras::Rear;
        break;
    case kBothMkv:
        r.container = ClipContainer::Mkv;
        break;
    default:
        break;
    }
    r.outStem = outStem;
    return r;
}

void ExportClipDialog::startExport()
{
    // A second press while an export runs is ignored.
    if (running())
        return;
    // Named for the recording the clip starts in.
    const std::vector<ClipSpan> marked = spans();
    const std::string& first = marked.empty() ? m_setup.path : marked.front().path;
    // Kept for onDone: the result's startMs counts from the first span's recording, and adding
    // that recording's trip offset shows it in the marks' time.
    m_firstSpanOffsetMs = m_setup.trip.recordings.empty()
                              ? 0
                              : TripOffsetMs(m_setup.trip, TripIndexOf(m_setup.trip, first));
    // rfind returns npos for a path without a slash, and npos + 1 wraps to 0, keeping the whole
    // name.
    const std::string name = first.substr(first.rfind('/') + 1);
    const std::string suggested = name.substr(0, name.rfind('.')) + "_clip";
    const std::string chosen =
        m_setup.chooseFile
            ? m_setup.chooseFile(this, suggested)
            : AskSavePath(this, suggested, QStringLiteral("MP4 / MKV (*.mp4 *.mkv)"));
    if (chosen.empty())
        return;
    // The name's extension is replaced by the container's.
    const size_t dot = chosen.rfind('.');
    // Only a dot with no slash after it is an extension: "/a.b/clip" stays whole, while
    // "/a/clip.mp4" becomes "/a/clip".
    const std::string stem = dot != std::string::npos && chosen.find('/', dot) == std::string::npos
                                 ? chosen.substr(0, dot)
                                 : chosen;
    ClipRequest r = request(stem);
    // Reset here so a cancel left over from an earlier run does not stop the new one at once.
    m_cancelRequested = false;
    r.cancel = &m_cancelRequested;
    // The worker reports through queued calls; the dialog joins it before
    // it goes, so the calls never outlive it.
    r.onProgress = [this](int percent) {
        QMetaObject::invokeMethod(
            this, [this, percent] { onProgress(percent); }, Qt::QueuedConnection);
    };
    setRunning(true);
    m_status->clear();
    // r is copied into the thread, so the request outlives this call; its cancel pointer still
    // refers to the dialog's flag.
    m_worker = std::thread([this, r] {
        ClipResult result = ExportClipWithTrack(r);
        QMetaObject::invokeMethod(
            this, [this, result = std::move(result)] { onDone(result); }, Qt::QueuedConnection);
    });
}

void ExportClipDialog::onProgress(int percent)
{
    m_progress->setValue(percent);
}

void ExportClipDialog::onDone(ClipResult result)
{
    // The worker posts onDone as its last step, so the join returns promptly and clears running()
    // before the controls are enabled again.
    if (m_worker.joinable())
        m_worker.join();
    m_result = std::move(result);
    setRunning(false);
    // On success Cancel becomes Close, since nothing is left to stop.
    m_cancel->setText(text(m_result.ok ? TextId::Close : TextId::Cancel));
    if (m_result.ok) {
        QString files;
        for (const std::string& f : m_result.files)
            files += '\n' + QFile::decodeName(QByteArray::fromStdString(f));
        // The done text gets the clip start in seconds of the marks' time and the written files,
        // one per line.
        m_status->setText(QString::fromStdString(FormatResourceString(
            m_setup.language, TextId::ExportDone,
            secondsText(m_firstSpanOffsetMs + m_result.startMs).toUtf8().constData(),
            files.toUtf8().constData())));
    } else if (m_result.cancelled) {
        // A cancelled or failed export resets the bar to empty.
        m_progress->setValue(0);
        m_status->setText(text(TextId::ExportCancelled));
    } else {
        m_progress->setValue(0);
        m_status->setText(QString::fromStdString(
            FormatResourceString(m_setup.language, TextId::ExportFailed, m_result.error.c_str())));
    }
    // The message may run to several lines (one per file written).
    adjustSize();
    emit finished(m_result.ok);
}

void ExportClipDialog::setRunning(bool running)
{
    // Cancel is left enabled so a running export can still be stopped.
    m_export->setEnabled(!running);
    m_from->setEnabled(!running);
    m_to->setEnabled(!running);
    m_camera->setEnabled(!running);
}

void ExportClipDialog::keyPressEvent(QKeyEvent* event)
{
    const double hereS = static_cast<double>(m_setup.positionMs) / 1000.0;
    if (!running() && event->key() == Qt::Key_I)
        m_from->setValue(hereS);
    else if (!running() && event->key() == Qt::Key_O)
        m_to->setValue(hereS);
    else
        QDialog::keyPressEvent(event);
}

// Cancel (or Escape) first stops a running export; the dialog stays to
// say that nothing was left behind.
void ExportClipDialog::reject()
{
    if (running()) {
        m_cancelRequested = true;
        return;
    }
    QDialog::reject();
}
