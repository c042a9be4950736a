// The seek bar over the open recording, or over the whole trip it belongs
// to: trip time is the recordings' lengths laid end to end.
#include "app/ViewerSettings.h"
#include "app/ZivezoRidaraDlg.h"
#include "media/Log.h"
#include "media/MediaPlayer.h"
#include "sensors/RecordingSensors.h"
#include "ui/BitmapSlider.h"

#include <QElapsedTimer>

void CZivezoRidaraDlg::ToggleTripSeekBar()
{
    m_prefs.tripSeekBar = !m_prefs.tripSeekBar;
    WriteViewerPrefs(kViewerSettingsPath, m_prefs);
    if (!m_openPath.empty())
        setUpSeekBar();
}

void CZivezoRidaraDlg::setUpSeekBar()
{
    m_tripIndex = -1;
    if (m_prefs.tripSeekBar) {
        // Play usually moves within the trip already known.
        m_tripIndex = TripIndexOf(m_trip, m_openPath);
        if (m_tripIndex < 0) {
            std::string error;
            if (!TripOf(m_openPath, m_trip, error)) {
                Log::info("no trip for %s: %s", m_openPath.c_str(), error.c_str());
                m_trip = Trip();
            }
            readTripSensors();
            m_tripIndex = TripIndexOf(m_trip, m_openPath);
        }
    } else {
        m_trip = Trip();
    }
    const int64_t totalMs = seekBarDurationMs();
    slider(IDC_SEEK)->SetRange(0, static_cast<int>(totalMs / 1000), false);
    showEventTicks();
    ShowSeekBarPosition(m_player->GetPosition());
    showRoute();
}

void CZivezoRidaraDlg::readTripSensors()
{
    // One text pass per recording (a few ms a minute), done once a trip; a
    // recording that cannot be read adds nothing.
    QElapsedTimer timer;
    timer.start();
    m_tripRoute.clear();
    m_tripMarks.clear();
    int64_t offsetMs = 0;
    for (const TripRecording& recording : m_trip.recordings) {
        RecordingSensors sensors;
        std::string error;
        if (ReadRecordingSensors(recording.path, sensors, error)) {
            for (RoutePoint point : RouteOf(sensors.fixes)) {
                point.positionMs += offsetMs;
                m_tripRoute.push_back(point);
            }
            // Each recording alone: samples either side of a boundary are
            // not one step apart.
            for (EventMark mark : DetectEventMarks(sensors.samples, m_prefs.eventThresholdCounts)) {
                mark.positionMs += offsetMs;
                m_tripMarks.push_back(mark);
            }
        }
        offsetMs += recording.durationMs;
    }
    Log::debug("trip sensors: %zu recordings in %lld ms", m_trip.recordings.size(),
               static_cast<long long>(timer.elapsed()));
}

const std::vector<EventMark>& CZivezoRidaraDlg::seekBarMarks() const
{
    return m_tripIndex >= 0 ? m_tripMarks : m_eventMarks;
}

int64_t CZivezoRidaraDlg::seekBarOffsetMs() const
{
    return m_tripIndex >= 0 ? TripOffsetMs(m_trip, m_tripIndex) : 0;
}

int64_t CZivezoRidaraDlg::seekBarDurationMs() const
{
    return m_tripIndex >= 0 ? m_trip.durationMs : m_player->GetDuration();
}

void CZivezoRidaraDlg::ShowSeekBarPosition(int64_t positionMs)
{
    CBitmapSlider* seek = slider(IDC_SEEK);
    const int64_t barS = (seekBarOffsetMs() + positionMs) / 1000;
    seek->SetPos(static_cast<int>(barS));
    seek->update();
    const int64_t totalMs = seekBarDurationMs();
    UpdateTimeLabels(barS, totalMs / 1000);
}

void CZivezoRidaraDlg::SeekFromSeekBar(int64_t seekBarMs)
{
    if (m_tripIndex < 0) {
        m_player->SeekTime(static_cast<int>(seekBarMs));
        ShowSeekBarPosition(seekBarMs);
        return;
    }
    const TripPlace place = TripPlaceAt(m_trip, seekBarMs);
    if (place.index < 0)
        return;
    if (place.index != m_tripIndex) {
        const std::string path = m_trip.recordings[static_cast<size_t>(place.index)].path;
        m_currentRow = rowOfPath(path);
        if (m_currentRow >= 0)
            selectRow(m_currentRow);
        if (!OpenAndPlay(path)) {
            // It read when the trip was found; it may have gone since.
            refuseUnreadable(path);
            return;
        }
    }
    m_player->SeekTime(static_cast<int>(place.positionMs));
    ShowSeekBarPosition(place.positionMs);
}
