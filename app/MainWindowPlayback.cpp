// Playback commands and the 100 ms position refresh of the main window.
#include "app/MainWindowLayout.h"
#include "app/PicturePane.h"
#include "app/ZivezoRidaraDlg.h"
#include "library/CardLayout.h"
#include "library/Trips.h"
#include "media/AviExtractor.h"
#include "media/MediaPlayer.h"
#include "media/WaveBox.h"
#include "sensors/DisplayUnits.h"
#include "sensors/EventMarks.h"
#include "sensors/GraphStatic.h"
#include "sensors/MapView.h"
#include "sensors/RecordingSensors.h"
#include "ui/BitmapSlider.h"
#include "ui/SkinButton.h"

#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QTreeWidget>
#include <filesystem>

namespace
{

// How long a resumed player may take to report playing before the refresh
// goes back to reading its state literally.
constexpr qint64 kResumeSettleMs = 3000;

// The next recording of a trip is queued this long before the open one
// ends: time enough to read it ahead, whatever the refresh's pace.
constexpr int kQueueLeadMs = 5000;

QString timeText(int64_t seconds)
{
    return QString::asprintf("%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                             static_cast<int>(seconds % 3600 / 60),
                             static_cast<int>(seconds % 3600 % 60));
}

bool isStopped(int state)
{
    return state == kStateStopped || state < 0;
}

// The name a message shows for a recording's path.
QString fileNameOf(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.substr(path.rfind('/') + 1)));
}

// A recording as the trip rule sees it: its start from its name.
TripRecording tripStep(const std::string& path, int64_t durationMs)
{
    TripRecording r;
    r.path = path;
    r.name = std::filesystem::path(path).filename().string();
    r.timed = RecordingStartFromName(r.name, r.startSeconds);
    r.durationMs = durationMs;
    return r;
}

} // namespace

uint32_t CZivezoRidaraDlg::OutputVolumeFor(int position)
{
    return WaveVolumeForLevel(position);
}

void CZivezoRidaraDlg::applyOutputVolume(int position)
{
    m_player->SetVolume(position);
    if (hooks.setOutputVolume)
        hooks.setOutputVolume(OutputVolumeFor(position));
}

void CZivezoRidaraDlg::startPlayback()
{
    showPlayButton(false);
    m_player->Resume();
    // Until the worker has taken the resume, its state still reads paused or
    // stopped; the refresh waits for it instead of the UI thread sleeping.
    m_resumeDeadlineMs = QDateTime::currentMSecsSinceEpoch() + kResumeSettleMs;
}

bool CZivezoRidaraDlg::resumeSettling() const
{
    return m_resumeDeadlineMs != 0 && QDateTime::currentMSecsSinceEpoch() < m_resumeDeadlineMs;
}

bool CZivezoRidaraDlg::OpenAndPlay(const std::string& path)
{
    m_player->Pause();
    m_player->Close();
    MediaInfo info;
    // Headers that cannot be read, or a data list without one picture: the
    // file plays nothing, and the caller skips it or says so.
    const bool readable = m_player->ReadIndex(path, &info) && info.m_frameCount[0] > 0;

    m_textData.clear();
    m_graphSecond = 0;
    clearGraphSeries();
    m_queuedPath.clear();

    if (!readable || !m_player->Open(path, &info)) {
        update();
        return false;
    }

    LoadMapPage();
    FollowRecording(path);
    // The front picture large; the rear picture small, or the map without one.
    const bool rear = m_player->GetChannelCount() > 1;
    m_places = {ViewPlace::Large, rear ? ViewPlace::Small : ViewPlace::Hidden,
                rear ? ViewPlace::Hidden : ViewPlace::Small};
    m_positionTimer.start();
    ApplyViewLayout();
    startPlayback();
    update();
    return true;
}

void CZivezoRidaraDlg::FollowRecording(const std::string& path)
{
    m_openPath = path;
    // One pass over the text chunks (about 10 ms for a minute), no decoding,
    // feeds the event marks, the route and what a frame step shows; an
    // unreadable file leaves them empty and says nothing.
    RecordingSensors sensors;
    std::string sensorError;
    if (!ReadRecordingSensors(path, sensors, sensorError))
        sensors = RecordingSensors();
    loadEventMarks(sensors);
    m_recordingRoute = RouteOf(sensors.fixes);
    m_recordingSensors = std::move(sensors);
    setUpSeekBar();
}

bool CZivezoRidaraDlg::queueNextOfTrip()
{
    // Only the row above, only in the open recording's last seconds, and
    // only when it goes on with the same drive; anything else starts the
    // ordinary way at the end.
    const int positionMs = m_player->GetPosition();
    const int durationMs = m_player->GetDuration();
    const std::string path = rowPath(m_currentRow - 1);
    if (m_currentRow <= 0 || durationMs - positionMs > kQueueLeadMs || path.empty() ||
        !ContinuesTrip(tripStep(rowPath(m_currentRow), durationMs), tripStep(path, 0)) ||
        !m_player->queueNext(path)) {
        m_queuedPath.clear();
        return false;
    }
    m_queuedPath = path;
    return true;
}

void CZivezoRidaraDlg::followPlayerSwitch()
{
    const int switches = m_player->switchCount();
    if (switches == m_seenSwitches)
        return;
    m_seenSwitches = switches;
    if (m_queuedPath.empty())
        return;
    // Playing went on into the queued row without a break: the window
    // follows it and leaves the player alone. The sensor lines were cleared
    // on the worker, in order with the new recording's first line.
    const std::string path = std::move(m_queuedPath);
    m_queuedPath.clear();
    m_currentRow = rowOfPath(path);
    if (m_currentRow >= 0) {
        selectRow(m_currentRow);
        m_listFilename->scrollToItem(m_listFilename->topLevelItem(m_currentRow));
        m_listFilename->viewport()->update();
    }
    m_graphSecond = 0;
    clearGraphSeries();
    m_graph->update();
    FollowRecording(path);
}

void CZivezoRidaraDlg::LoadMapPage()
{
    if (m_mapView)
        m_mapView->LoadMapPage();
    m_mapWidget->setGeometry(Collapsed(kSmallPaneRect));
}

void CZivezoRidaraDlg::GoToNextRecording()
{
    if (m_currentRow > 0)
        stepToRow(m_currentRow - 1, -1);
    else
        OnStop();
}

void CZivezoRidaraDlg::GoToPreviousRecording()
{
    const int r = m_currentRow + 1;
    if (r < rowCount())
        stepToRow(r, +1);
    else
        OnStop();
}

void CZivezoRidaraDlg::stepToRow(int r, int step)
{
    // A loop, not a call back through GoToNextRecording: a card of a
    // thousand broken files must not take a thousand stack frames.
    std::vector<std::string> skipped;
    for (; r >= 0 && r < rowCount(); r += step) {
        m_currentRow = r;
        const std::string path = rowPath(r);
        selectRow(r);
        if (!path.empty() && OpenAndPlay(path)) {
            m_listFilename->scrollToItem(m_listFilename->topLevelItem(r));
            m_listFilename->viewport()->update();
            reportSkipped(skipped);
            return;
        }
        skipped.push_back(path);
    }
    OnStop();
    reportSkipped(skipped);
}

void CZivezoRidaraDlg::reportSkipped(const std::vector<std::string>& paths)
{
    if (paths.empty())
        return;
    const QByteArray first = fileNameOf(paths.front()).toUtf8();
    const int more = static_cast<int>(paths.size()) - 1;
    showStatus(QString::fromStdString(
        more == 0 ? FormatResourceString(m_language, TextId::RecordingSkipped, first.constData())
                  : FormatResourceString(m_language, TextId::RecordingsSkipped, first.constData(),
                                         more)));
}

void CZivezoRidaraDlg::refuseUnreadable(const std::string& path)
{
    OnStop();
    showStatus(QString::fromStdString(FormatResourceString(m_language, TextId::RecordingUnreadable,
                                                           fileNameOf(path).toUtf8().constData())));
}

void CZivezoRidaraDlg::OnListDoubleClicked(int row)
{
    const std::string path = rowPath(row);
    if (path.empty())
        return;
    m_currentRow = row;
    if (OpenAndPlay(path)) {
        showPlayButton(false);
        m_currentRow = row;
        selectRow(row);
        m_listFilename->setFocus();
        m_listFilename->viewport()->update();
    } else {
        // The user asked for this one: say so rather than play another.
        refuseUnreadable(path);
    }
}

void CZivezoRidaraDlg::OnPlay()
{
    const int state = m_player->GetState();
    if (state == kStatePlaying || state == kStatePaused) {
        startPlayback();
        return;
    }
    const QList<QTreeWidgetItem*> selected = m_listFilename->selectedItems();
    if (rowCount() == 0 || selected.isEmpty())
        return;
    const int s = m_listFilename->indexOfTopLevelItem(selected.first());
    if (s != m_currentRow) {
        m_currentRow = s;
        if (!OpenAndPlay(rowPath(s))) {
            refuseUnreadable(rowPath(s));
            return;
        }
    }
    if (s == rowCount() - 1)
        m_currentRow = -1;
    startPlayback();
}

void CZivezoRidaraDlg::OnPause()
{
    const int state = m_player->GetState();
    if (state != kStatePlaying && state != kStatePaused)
        return;
    showPlayButton(true);
    m_resumeDeadlineMs = 0;
    m_player->Pause();
}

void CZivezoRidaraDlg::OnStop()
{
    m_player->Pause();
    m_player->Close();
    m_player->SeekTime(0);
    m_positionTimer.stop();
    m_resumeDeadlineMs = 0;
    m_queuedPath.clear();

    m_frontPane->place(Collapsed(kLargePaneRect));
    m_rearPane->place(Collapsed(kSmallPaneRect));

    slider(IDC_SEEK)->SetPos(0);
    slider(IDC_SEEK)->update();
    static_cast<QLabel*>(control(IDC_TIME_CURRENT))->setText("00:00:00");
    static_cast<QLabel*>(control(IDC_TIME_TOTAL))->setText("00:00:00");

    m_currentRow = -1;
    // Nothing open: a trip toggle now has no recording to lay out.
    m_openPath.clear();
    m_tripIndex = -1;
    showPlayButton(true);
    m_player->Close();

    setCheckOf(IDC_PICTURE_TAB, false);
    setCheckOf(IDC_MAP_TAB, false);
    setCheckOf(IDC_MIRROR, false);
    control(IDC_PICTURE_TAB)->update();
    control(IDC_MAP_TAB)->update();

    m_places = {};
    update();
}

void CZivezoRidaraDlg::OnStepBackward()
{
    const int state = m_player->GetState();
    if (state != kStatePlaying && state != kStatePaused)
        return;
    if (m_player->GetPosition() > 10000) {
        m_player->SkipBackward(10);
        UpdatePosition();
    }
}

void CZivezoRidaraDlg::OnStepForward()
{
    const int state = m_player->GetState();
    if (state != kStatePlaying && state != kStatePaused)
        return;
    if (m_player->GetDuration() - m_player->GetPosition() > 10000) {
        m_player->SkipForward(10);
        UpdatePosition();
    }
}

void CZivezoRidaraDlg::StepOneFrame(int frames)
{
    const int state = m_player->GetState();
    if (state != kStatePlaying && state != kStatePaused)
        return;
    if (!isPlayButtonShown())
        OnPause();
    if (m_player->StepFrame(frames)) {
        UpdatePosition();
        showSensorsAt(m_player->GetPosition());
    }
}

void CZivezoRidaraDlg::SetPlaySpeed(double speed)
{
    m_player->SetSpeed(speed);
    // The player says what it plays at; beside the time only when not 1x.
    const double playing = m_player->speed();
    auto* label = static_cast<QLabel*>(control(IDC_PLAY_SPEED));
    label->setText(QString::number(playing) + QChar(0x00D7));
    label->setVisible(playing != 1.0);
}

void CZivezoRidaraDlg::OnSliderMoved(int id, int)
{
    // The position is read from the slider itself, as it stands now.
    if (id == IDC_SEEK) {
        SeekFromSeekBar(static_cast<int64_t>(slider(IDC_SEEK)->GetPos()) * 1000);
        UpdatePosition();
    } else if (id == IDC_VOLUME) {
        const int v = slider(IDC_VOLUME)->GetPos();
        if (v > 0) {
            setCheckOf(IDC_MUTE, false);
            applyOutputVolume(v);
        } else {
            setCheckOf(IDC_MUTE, true);
            applyOutputVolume(0);
        }
    } else if (id == IDC_BRIGHTNESS) {
        const int value = slider(IDC_BRIGHTNESS)->GetPos();
        m_player->SetBrightness(0, value);
        m_player->SetBrightness(1, value);
    }
}

void CZivezoRidaraDlg::OnMute()
{
    if (checkOf(IDC_MUTE)) {
        applyOutputVolume(0);
    } else {
        applyOutputVolume(slider(IDC_VOLUME)->GetPos());
        setCheckOf(IDC_MUTE, false);
    }
}

void CZivezoRidaraDlg::OnMirror()
{
    if (m_player->GetChannelCount() < 2)
        setCheckOf(IDC_MIRROR, false);
    else
        m_player->SetMirror(1, checkOf(IDC_MIRROR));
}

void CZivezoRidaraDlg::onPositionTimer()
{
    // Holding the left button (for instance on the seek bar's knob) freezes
    // the displays, so a drag is not overridden.
    if (QGuiApplication::mouseButtons() & Qt::LeftButton)
        return;
    UpdatePosition();
}

void CZivezoRidaraDlg::UpdateTimeLabels(int64_t positionS, int64_t durationS)
{
    auto* current = static_cast<QLabel*>(control(IDC_TIME_CURRENT));
    auto* total = static_cast<QLabel*>(control(IDC_TIME_TOTAL));
    const QString p = timeText(positionS);
    if (current->text() != p)
        current->setText(p);
    const QString d = timeText(durationS);
    if (total->text() != d)
        total->setText(d);
}

void CZivezoRidaraDlg::UpdatePosition()
{
    followPlayerSwitch();
    const int state = m_player->GetState();
    if (state == kStatePlaying) {
        m_resumeDeadlineMs = 0;
        const int64_t p = m_player->GetPosition() / 1000;
        const int64_t d = m_player->GetDuration() / 1000;
        ShowSeekBarPosition(m_player->GetPosition());
        // With the next recording queued, the player's own end of data is
        // the switch: the last second plays. A switch that came since the
        // position was read is taken at the next refresh.
        const int switches = m_player->switchCount();
        const bool goesOn = queueNextOfTrip() || switches != m_seenSwitches;
        if (p >= 0 && (p < d - 1 || goesOn)) {
            showLatestFix();
            RefreshGraph(p);
        } else {
            clearGraphSeries();
            m_graph->update();
            GoToNextRecording();
        }
    } else if (state == kStatePaused || isStopped(state)) {
        const int64_t p = m_player->GetPosition() / 1000;
        const int64_t d = m_player->GetDuration() / 1000;
        if (resumeSettling()) {
            // Resumed, but the worker has not reported playing yet.
            ShowSeekBarPosition(m_player->GetPosition());
            return;
        }
        m_resumeDeadlineMs = 0;
        m_player->Pause();
        ShowSeekBarPosition(m_player->GetPosition());
        // A player that stopped by itself ran out of data (a recording cut
        // short, or one it could not read): that is its end, wherever the
        // index said the end would be.
        const bool stoppedByItself = isStopped(state) && !isPlayButtonShown();
        if (p >= d || stoppedByItself) {
            if (stoppedByItself && endedEarly())
                reportEndedEarly();
            GoToNextRecording();
        }
    }
}

bool CZivezoRidaraDlg::endedEarly() const
{
    // Playing on, the window moves to the next recording a second before
    // the end; a stop well before that means data went missing (a read
    // error, or a file cut under the player).
    constexpr int kEndSlackMs = 1000;
    return m_player->GetPosition() + kEndSlackMs < m_player->GetDuration();
}

void CZivezoRidaraDlg::reportEndedEarly()
{
    const std::string path = rowPath(m_currentRow);
    showStatus(QString::fromStdString(FormatResourceString(m_language, TextId::RecordingEndedEarly,
                                                           fileNameOf(path).toUtf8().constData())));
}

void CZivezoRidaraDlg::clearGraphSeries()
{
    for (GraphSeries* series : {m_seriesX, m_seriesY, m_seriesZ})
        if (series)
            m_graph->ClearSeries(series);
}

void CZivezoRidaraDlg::RefreshGraph(int64_t positionS)
{
    if (positionS <= m_graphSecond)
        return;
    clearGraphSeries();
    const CTextData::Snapshot data = m_textData.snapshot();
    for (const CGSensorData& sample : data.gsensor) {
        m_graph->AddValue(m_seriesX, sample.m_x + 150);
        m_graph->AddValue(m_seriesY, sample.m_y + 100);
        m_graph->AddValue(m_seriesZ, sample.m_z + 50);
    }
    // Sample k is the first taken at k + 1 s of play, newest drawn first.
    const int64_t count = static_cast<int64_t>(data.gsensor.size());
    std::vector<int> marks;
    for (const EventMark& mark : m_eventMarks) {
        const int64_t k = mark.positionMs / 1000 - 1;
        if (k >= 0 && k < count)
            marks.push_back(static_cast<int>(count - 1 - k));
    }
    m_graph->SetMarks(std::move(marks));
    m_graphSecond = static_cast<int>(positionS);
}

void CZivezoRidaraDlg::showLatestFix()
{
    CGPSData fix;
    if (!m_textData.lastFix(fix))
        return;
    if (m_mapView)
        m_mapView->MoveMarker(fix);
    showFix(fix);
}

void CZivezoRidaraDlg::showSensorsAt(int positionMs)
{
    // Lines read while playing run ahead of the picture, and a step back
    // goes before them: the data is taken again up to the frame shown.
    m_textData.replayUpTo(m_recordingSensors, positionMs);
    showLatestFix();
    m_graphSecond = -1;
    RefreshGraph(positionMs / 1000);
}

void CZivezoRidaraDlg::showFix(const CGPSData& fix)
{
    auto* gpsTime = static_cast<QLabel*>(control(IDC_GPS_TIME));
    if (!fix.m_valid) {
        gpsTime->clear();
        return;
    }
    const int speed = static_cast<int>(SpeedInUnit(fix.GetSpeed(), m_prefs.speedUnit));
    const char* unit = m_prefs.speedUnit == SpeedUnit::Mph ? "mph" : "Km/h";
    static_cast<QLabel*>(control(IDC_SPEED))->setText(QString::asprintf("%d%s", speed, unit));
    // A sentence cut before its date has no time to show.
    gpsTime->setText(fix.m_time != 0
                         ? QString::fromStdString(ClockText(FixUtcSeconds(fix), m_prefs.clockZone))
                         : QString());
}

void CZivezoRidaraDlg::loadEventMarks(const RecordingSensors& sensors)
{
    m_eventMarks = DetectEventMarks(sensors.samples, m_prefs.eventThresholdCounts);
}

void CZivezoRidaraDlg::showEventTicks()
{
    std::vector<CBitmapSlider::Mark> ticks;
    if (m_tripIndex < 0 && InEventFolder(m_openPath))
        ticks.push_back({0, text(TextId::EventRecordingMark)});
    for (size_t i = 0; m_tripIndex >= 0 && i < m_trip.recordings.size(); ++i)
        if (InEventFolder(m_trip.recordings[i].path))
            ticks.push_back({static_cast<int>(TripOffsetMs(m_trip, static_cast<int>(i)) / 1000),
                             text(TextId::EventRecordingMark)});
    for (const EventMark& mark : seekBarMarks()) {
        const int64_t second = mark.positionMs / 1000;
        const QString time = timeText(second);
        ticks.push_back({static_cast<int>(second),
                         QString::fromStdString(FormatResourceString(
                             m_language, TextId::EventMarkTip, time.toUtf8().constData(),
                             mark.peakCounts, mark.axis))});
    }
    slider(IDC_SEEK)->setMarks(std::move(ticks));
}

void CZivezoRidaraDlg::JumpToEventMark(bool forward)
{
    const std::vector<EventMark>& marks = seekBarMarks();
    if (marks.empty() || isStopped(m_player->GetState()))
        return;
    // A second's slack, so a jump lands past the mark just jumped to.
    constexpr int64_t kSlackMs = 1000;
    const int64_t now = seekBarOffsetMs() + m_player->GetPosition();
    const EventMark* target = nullptr;
    for (const EventMark& mark : marks) {
        if (forward && mark.positionMs > now + kSlackMs) {
            target = &mark;
            break;
        }
        if (!forward && mark.positionMs < now - kSlackMs)
            target = &mark;
    }
    if (target)
        SeekFromSeekBar(target->positionMs);
}
