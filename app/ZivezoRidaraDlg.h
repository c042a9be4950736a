#pragma once

#include "app/ViewSwitching.h"
#include "config/ViewerPrefs.h"
#include "library/CardWatcher.h"
#include "library/Trips.h"
#include "media/MediaPlayer.h"
#include "res/ControlIds.h"
#include "res/Language.h"
#include "res/StringTable.h"
#include "res/skin/skin_ids.h"
#include "sensors/EventMarks.h"
#include "sensors/MapEngine.h"
#include "sensors/MapRoute.h"
#include "sensors/RecordingSensors.h"
#include "sensors/SensorRecords.h"

#include <QHash>
#include <QImage>
#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CBitmapButtonTrans;
class CBitmapSlider;
class CardFormatter;
class CGraphStatic;
class CMapView;
class CSettingDlg;
class ExportClipDialog;
class CZoomDlg;
class ViewerPrefsDlg;
class CxSkinButton;
struct RecordingSensors;
class PicturePane;
class QLabel;
class StatusLine;
class QTreeWidget;
class QTreeWidgetItem;
struct GraphSeries;
struct RecordingRow;

// Everything the window would otherwise take from the desktop or the
// devices; tests replace them to run without modal dialogs or sound.
struct MainWindowHooks {
    // A message box owned by the window; returns the button pressed.
    std::function<QMessageBox::StandardButton(QWidget* owner, const QString& text,
                                              const QString& caption,
                                              QMessageBox::StandardButtons buttons)>
        messageBox;
    // The drive selection dialog; true with the chosen entry on OK.
    std::function<bool(QWidget* owner, QString& entry)> chooseDrive;
    // Told each volume the window gives the player, as the system's wave
    // volume (low 16 bits left, high 16 bits right). Unset: nobody listens.
    std::function<void(uint32_t leftRight)> setOutputVolume;
    // The capture's save dialog; the chosen path (local encoding), empty when
    // cancelled. Unset: Qt's save dialog.
    std::function<std::string(QWidget* owner, const std::string& suggestedName)> chooseCaptureFile;
    // Runs the clip export dialog modally. Unset: exec().
    std::function<void(ExportClipDialog& dialog)> runExportDialog;
    // The export's save dialogs (clip, track): the chosen path (local
    // encoding), empty when cancelled. Unset: Qt's save dialog.
    std::function<std::string(QWidget* owner, const std::string& suggestedName)> chooseExportFile;
    // Runs the viewer's display-choices dialog modally; true on OK. Unset: exec().
    std::function<bool(ViewerPrefsDlg& dialog)> runViewerPrefsDialog;
    // Runs the recorder settings dialog modally. Unset: exec().
    std::function<void(CSettingDlg& dialog)> runSettingDialog;
    // Formats the card from the settings dialog. Null: the desktop's disk
    // service (UDisks2).
    CardFormatter* cardFormatter = nullptr;
};

struct MainWindowOptions {
    // Null: the window makes and owns the real player.
    std::unique_ptr<VMediaPlayer> player;
    // A player that outlives the window (used instead when set).
    VMediaPlayer* borrowedPlayer = nullptr;
    // The web map needs a browser engine; tests that do not look at it
    // leave it out.
    bool withMapView = true;
    // Where the map's browser comes from. Null: the map plugin.
    MapEngineFactory mapEngine;
    // The language of every text and worded bitmap, decided at start-up.
    Language language = Language::English;
    // Watch the mount table for the card being pulled or inserted (the
    // application turns it on; tests hand in fake tables).
    bool watchCards = false;
    CardWatcher::Roots cardTables;
};

// What a row's track export writes.
enum class TrackFile { GpsGpx, GpsCsv, GsensorCsv };

// The viewer's only main window: frameless, 975 x 635 in the normal mode,
// with the picture panes, the recordings list, the G-sensor graph, the map,
// the labels and all playback controls. It owns the media player and drives
// it from the UI thread.
class CZivezoRidaraDlg : public QWidget
{
    Q_OBJECT
public:
    explicit CZivezoRidaraDlg(MainWindowOptions options = {}, QWidget* parent = nullptr);
    ~CZivezoRidaraDlg() override;

    MainWindowHooks hooks;

    // Layout: the controls for the mode, the views into the panes.
    void ApplyViewLayout();
    void LayoutForMode(ViewMode mode);
    void SizeToBackground();
    void InitControls();

    // Viewer settings in ./config.cfg.
    void InitConfig();
    void SaveConfig();
    // The speed unit, GPS clock and event threshold, chosen in a small
    // dialog (U) and kept in ./config.cfg at once.
    void OnViewerPrefs();
    // J and K: to the event mark before or after the play position, across
    // the trip when the seek bar spans it.
    void JumpToEventMark(bool forward);
    // The open recording's marks (recording time).
    const std::vector<EventMark>& eventMarks() const { return m_eventMarks; }
    // The marks the seek bar shows: the open recording's, or its trip's in
    // trip time.
    const std::vector<EventMark>& seekBarMarks() const;
    // T: the seek bar spans the open recording's whole trip, or only the
    // recording; the choice is kept in ./config.cfg.
    void ToggleTripSeekBar();
    // What the window shows of a recording that has just started playing,
    // opened here or switched to by the player: the seek bar over it (or
    // its trip), its event marks and its route.
    void FollowRecording(const std::string& path);
    // The trip the seek bar spans; empty in recording mode.
    const Trip& seekBarTrip() const { return m_trip; }
    const ViewerPrefs& prefs() const { return m_prefs; }

    // Opening recordings and the recording list.
    // path: the file's bytes as the directory gives them.
    bool OpenAndPlay(const std::string& path);
    void ShowFolder(const QString& folder);
    void ShowAllFolders();
    // Takes entry as the chosen card (as if picked in the drive dialog) and
    // lists DRIVING.
    void OpenCard(const QString& entry);
    // The mount watcher's reports, on the UI thread: the card being viewed
    // was pulled (playback stops, the list empties), or a card was inserted
    // while none is open (offered with one click).
    void OnCardGone(const std::string& root);
    void OnCardOffered(const std::string& root);
    CardWatcher* cardWatcher() const { return m_cardWatcher.get(); }
    // One line in the status area, replacing what it showed; it clears by
    // itself after a while.
    void showStatus(const QString& text);
    StatusLine* statusLine() const { return m_statusLine; }
    // Opens what the user hands over (command line, drop): a card folder
    // (or one of its recording folders) is listed; a recording plays with
    // its folder listed. False, with a message, for anything else.
    bool OpenPath(const std::string& path);

    // Position refresh.
    void UpdatePosition();
    void UpdateTimeLabels(int64_t positionS, int64_t durationS);
    // The seek bar's knob and time labels for a play position of the open
    // recording, in trip time when the bar spans the trip.
    void ShowSeekBarPosition(int64_t positionMs);
    // Plays from a moment of the seek bar, and shows it there; in trip mode
    // a moment of another recording opens that one there.
    void SeekFromSeekBar(int64_t seekBarMs);

    // Sensor lines from the player's worker.
    void OnSensorLine(const char* text, int size, int positionMs);

    // Output volume value for a slider position: w = v * 655.35 in both halves.
    static uint32_t OutputVolumeFor(int position);

    VMediaPlayer* player() const { return m_player; }
    Language language() const { return m_language; }
    QWidget* control(int id) const { return m_controls.value(id); }
    CBitmapSlider* slider(int id) const;
    CxSkinButton* checkButton(int id) const;
    QTreeWidget* list() const { return m_listFilename; }
    PicturePane* frontPane() const { return m_frontPane; }
    PicturePane* rearPane() const { return m_rearPane; }
    CGraphStatic* graph() const { return m_graph; }
    CMapView* mapView() const { return m_mapView; }
    CTextData& textData() { return m_textData; }
    QWidget* mapWidget() const { return m_mapWidget; }
    bool positionTimerActive() const { return m_positionTimer.isActive(); }
    bool isPlayButtonShown() const;
    // Full path of a row (column 5), empty when the row holds none.
    std::string rowPath(int row) const;
    int rowCount() const;
    void selectRow(int row);
    // PRE/NEXT: make row r current and play it; rows that cannot be read
    // are skipped in the direction step (-1 up the list, +1 down) with a
    // line in the status area. Nothing readable left: playback stops.
    void stepToRow(int r, int step = -1);

    // View model and state (read by the view commands built on this window).
    ViewMode m_viewMode = ViewMode::Normal;
    // Where the front picture, the rear picture and the map are.
    ViewPlaces m_places;
    int m_currentRow = -1;
    int m_graphSecond = 0;
    QString m_strFolder;
    QString m_strDrive;

public slots:
    void OnPlay();
    void OnPause();
    void OnStop();
    void GoToNextRecording();
    void GoToPreviousRecording();
    void OnStepBackward();
    void OnStepForward();
    // Pauses if playing, then shows the front frame frames away.
    void StepOneFrame(int frames);
    // Plays at speed times normal and shows it beside the time when not 1x.
    void SetPlaySpeed(double speed);
    void OnOpen();
    void OnClose();
    void OnMute();
    void OnMirror();
    void OnSliderMoved(int id, int position);
    void OnListDoubleClicked(int row);

    // View commands, full screen, zoom (MainWindowView.cpp).
    void OnBnClickedButtonChangeView();
    void OnMapTab();
    void OnPictureTab();
    void OnMapLargeOrSmall();
    void EnterFullScreen();
    void LeaveFullScreen();
    void ShowZoomWindow();
    // Frame capture and the recorder settings (MainWindowCapture.cpp).
    void OnCapture();
    // Front and rear side by side over a caption of the frame's facts.
    void OnCaptionedCapture();
    void OnSetting();
    // Clip export of the open recording (MainWindowExport.cpp).
    void OnExportClip();
    // A row's GPS track (GPX 1.1 or CSV) or G-sensor series (CSV), written
    // as trailview-cli gps and gsensor write them.
    void OnExportTrack(int row, TrackFile file);
    // The row's export menu at a point of the screen (right click, or G
    // on the selected row).
    void ShowTrackMenu(int row, const QPoint& globalPos);

    // One key-down, by its virtual-key code (MainWindowKeys.cpp).
    void OnKeyDown(int virtualKey);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct SkinButton {
        MainControlId id;
        SkinId normal, pressed, disabled;
    };
    struct SkinCheck {
        MainControlId id;
        SkinId normal, pressed, disabled;
        bool border;
    };

    static void textLineCallback(void* context, const char* text, int size, int positionMs);
    void resetTimeLabelsWhenStopped();
    void connectViewCommands();
    // A right-click menu on a button: each entry's text and command.
    struct MenuItem {
        TextId text;
        void (CZivezoRidaraDlg::*slot)();
    };
    void addButtonMenu(MainControlId id, std::vector<MenuItem> items);
    void installKeyHandling();

    // Making the controls, one kind at a time.
    void createControls(bool withMapView);
    void createViewAreas(bool withMapView);
    void createSliders();
    void createLabels();
    void createButtons();
    void connectButtons();
    // Start-up of the controls once made: the player, the list, the sliders.
    void startPlayer();
    void setUpListColumns();
    void setUpListBehaviour();
    void setUpTrackMenu();
    void setUpListPalette();
    void setUpListStyleSheet();
    void setUpSliderRanges();
    void setUpSkin();
    // The window's bitmap, text and tooltip in its language.
    QImage skin(SkinId id) const;
    QString text(TextId id) const;
    QString tooltip(MainControlId id) const;
    CBitmapButtonTrans* addButton(MainControlId id, SkinId normal, SkinId pressed = {},
                                  SkinId disabled = {});
    CxSkinButton* addCheck(MainControlId id, SkinId normal, SkinId pressed, SkinId disabled,
                           bool border);
    QLabel* addLabel(int id, const QString& text);
    void setGeometryOf(MainControlId id, const QRect& rect);
    void setEnabledOf(int id, bool enabled);
    void setShownOf(int id, bool shown);
    void setCheckOf(int id, bool checked);
    bool checkOf(int id) const;
    void showPlayButton(bool playVisible);
    void placeView(QWidget* view, ViewPlace place);
    void enableViewButtons(int channels);
    void placeViews(int channels);
    void setMapSizeText(const QString& text);
    void applyOutputVolume(int position);
    void onPositionTimer();
    void RefreshGraph(int64_t positionS);
    void clearGraphSeries();
    void LoadMapPage();
    // Continuous play: queues the row above with the player when it goes on
    // with the same trip (true while queued), and follows the player when
    // it has gone on into it.
    bool queueNextOfTrip();
    void followPlayerSwitch();
    static void playerSwitchCallback(void* context);
    // The open recording's route on the map, or its trip's in trip mode.
    void showRoute();
    // A click on the route: play from the nearest fix (trip time in trip mode).
    void seekToRoutePoint(qint64 positionMs);
    void fillList(const std::vector<RecordingRow>& rows);
    std::string cardRoot() const;
    void reportMissingCard();
    QMessageBox::StandardButton message(const QString& text, const QString& caption,
                                        QMessageBox::StandardButtons buttons);
    void startPlayback();
    bool resumeSettling() const;
    // The status line's word on recordings that could not be played.
    void reportSkipped(const std::vector<std::string>& paths);
    void refuseUnreadable(const std::string& path);
    // The player stopped by itself well before the recording's end.
    bool endedEarly() const;
    void reportEndedEarly();

    Language m_language = Language::English;
    std::unique_ptr<VMediaPlayer> m_ownedPlayer;
    std::unique_ptr<CardWatcher> m_cardWatcher;
    ViewerPrefs m_prefs;
    // The recording last opened, and the trip around it (trip mode only;
    // kept while play moves within it, so the folder is read once).
    std::string m_openPath;
    Trip m_trip;
    int m_tripIndex = -1;
    // The open recording's route; the trip's route and event marks, in trip
    // time, read once when the trip is found.
    std::vector<RoutePoint> m_recordingRoute;
    // Every sensor line of the open recording, for showing the moment a
    // frame step lands on.
    RecordingSensors m_recordingSensors;
    std::vector<RoutePoint> m_tripRoute;
    std::vector<EventMark> m_tripMarks;
    void readTripSensors();
    // The open recording's event marks, in play order.
    std::vector<EventMark> m_eventMarks;
    void loadEventMarks(const RecordingSensors& sensors);
    // The open recording's marks as ticks on the seek bar, where it sits.
    void showEventTicks();
    // The seek bar's range, total time and event ticks for the open
    // recording, or for its trip in trip mode.
    void setUpSeekBar();
    // Where the open recording starts on the seek bar, in ms.
    int64_t seekBarOffsetMs() const;
    // The seek bar's length in ms: the trip's or the recording's.
    int64_t seekBarDurationMs() const;
    // The row holding path, -1 when the list does not show it.
    int rowOfPath(const std::string& path) const;
    // The speed and GPS time labels for the latest fix.
    void showFix(const CGPSData& fix);
    // The latest fix on the labels and the map marker.
    void showLatestFix();
    // The labels, marker and G graph at positionMs of the open recording,
    // whatever was read while playing.
    void showSensorsAt(int positionMs);
    void startCardWatcher(const CardWatcher::Roots& tables);
    // Tells the watcher which card the list shows (none when m_strDrive is empty).
    void watchCurrentCard();
    VMediaPlayer* m_player = nullptr;
    bool m_playerStarted = false;

    QHash<int, QWidget*> m_controls;
    std::vector<SkinButton> m_skinButtons;
    std::vector<SkinCheck> m_skinChecks;
    QList<Qt::Alignment> m_columnAlignments;
    PicturePane* m_frontPane = nullptr;
    PicturePane* m_rearPane = nullptr;
    QTreeWidget* m_listFilename = nullptr;
    CGraphStatic* m_graph = nullptr;
    StatusLine* m_statusLine = nullptr;
    GraphSeries* m_seriesX = nullptr;
    GraphSeries* m_seriesY = nullptr;
    GraphSeries* m_seriesZ = nullptr;
    CMapView* m_mapView = nullptr;
    // The map view, or a plain stand-in when it is left out.
    QWidget* m_mapWidget = nullptr;
    QImage m_background;
    CTextData m_textData;
    // Created on the first press of the zoom button, kept until the window goes.
    std::shared_ptr<CZoomDlg> m_pZoomDlg;
    QTimer m_positionTimer;
    // Set by a resume until the worker reports playing (or the time runs
    // out): the refresh must not take the not-yet-started state for a pause.
    qint64 m_resumeDeadlineMs = 0;
    // The recording queued to follow the open one (empty: none) and the
    // player's switches already followed.
    std::string m_queuedPath;
    int m_seenSwitches = 0;
};
