#pragma once

// The export dialog: marks a stretch of the open recording or of its trip
// (default 30 s around the current position), picks the cameras and writes the clip with
// its GPX on a worker thread, with a progress bar and a Cancel that removes
// the partial files. Start and end follow the position with I and O, and
// move a second at a time with the arrow keys in their fields.

#include "library/Trips.h"
#include "media/ClipExporter.h"
#include "res/Language.h"
#include "res/StringTable.h"

#include <QDialog>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QProgressBar;
class QPushButton;

struct ExportClipSetup {
    std::string path; // the recording, as the directory gives its name
    // With recordings, the marks are trip times and a stretch crossing a
    // boundary takes in the recordings it crosses; position and duration
    // are then the trip's.
    Trip trip;
    int64_t positionMs = 0;
    int64_t durationMs = 0;
    bool hasRear = false;
    Language language = Language::English;
    // Asks where to write; the chosen path (local encoding), empty when
    // cancelled. Unset: Qt's save dialog.
    std::function<std::string(QWidget* owner, const std::string& suggested)> chooseFile;
};

class ExportClipDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ExportClipDialog(ExportClipSetup setup, QWidget* parent = nullptr);
    ~ExportClipDialog() override;

    // The request the controls describe, writing to stem.
    ClipRequest request(const std::string& outStem) const;
    // The marked stretch as stretches of recordings.
    std::vector<ClipSpan> spans() const;
    // Asks for the file and starts the worker.
    void startExport();
    bool running() const { return m_worker.joinable(); }
    const ClipResult& result() const { return m_result; }

    QDoubleSpinBox* fromField() const { return m_from; }
    QDoubleSpinBox* toField() const { return m_to; }
    QComboBox* cameraChoice() const { return m_camera; }
    QLabel* statusLabel() const { return m_status; }

signals:
    void finished(bool ok);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    QString text(TextId id) const;
    void onProgress(int percent);
    void onDone(ClipResult result);
    void setRunning(bool running);

    ExportClipSetup m_setup;
    QDoubleSpinBox* m_from = nullptr;
    QDoubleSpinBox* m_to = nullptr;
    QComboBox* m_camera = nullptr;
    QLabel* m_status = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_cancel = nullptr;
    std::thread m_worker;
    std::atomic<bool> m_cancelRequested{false};
    ClipResult m_result;
    // Where the clip's first recording starts in the marks' time.
    int64_t m_firstSpanOffsetMs = 0;
};
