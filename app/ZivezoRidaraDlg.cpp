/*
 * The viewer's frameless main window. The constructor builds every control into m_controls under
 * its id, starts the player drawing into the front and rear PicturePanes, loads the stored
 * settings, lays out the normal mode and then applies the skin images recorded while the controls
 * were made. View commands keep their state in m_places and m_viewMode, and ApplyViewLayout turns
 * that state into pane geometry and button checks. The player's worker thread reaches the window
 * through static callbacks that feed m_textData.
 */
#include "app/ZivezoRidaraDlg.h"

#include "app/MainWindowLayout.h"
#include "app/PicturePane.h"
#include "app/StatusLine.h"
#include "app/ViewSwitching.h"
#include "app/ViewerSettings.h"
#include "library/SelectDriveDlg.h"
#include "media/ESVMediaPlayer.h"
#include "media/Log.h"
#include "media/MediaPlayer.h"
#include "res/ControlTooltips.h"
#include "res/SkinBitmap.h"
#include "res/StringTable.h"
#include "sensors/GraphStatic.h"
#include "sensors/MapView.h"
#include "ui/BitmapButtonTrans.h"
#include "ui/BitmapSlider.h"
#include "ui/SkinButton.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTreeWidget>
#include <QWindow>

// m_player points at options.borrowedPlayer when one is given; otherwise at the owned player,
// which is options.player or, when that is empty, a new CESVMediaPlayer.
CZivezoRidaraDlg::CZivezoRidaraDlg(MainWindowOptions options, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    m_language = options.language;
    m_ownedPlayer = std::move(options.player);
    if (options.borrowedPlayer) {
        m_player = options.borrowedPlayer;
    } else {
        if (!m_ownedPlayer)
            m_ownedPlayer = std::make_unique<CESVMediaPlayer>();
        m_player = m_ownedPlayer.get();
    }

    // Default dialog hook: an Ok-only request shows an information box, anything else a question
    // box, and the button pressed is returned; message() calls through the hook, so another one
    // can replace it.
    hooks.messageBox = [](QWidget* owner, const QString& text, const QString& caption,
                          QMessageBox::StandardButtons buttons) {
        QMessageBox box(buttons == QMessageBox::Ok ? QMessageBox::Information
                                                   : QMessageBox::Question,
                        caption, text, buttons, owner);
        return static_cast<QMessageBox::StandardButton>(box.exec());
    };
    // Captures this so the drive dialog gets the window's language at the time it runs.
    hooks.chooseDrive = [this](QWidget* owner, QString& entry) {
        return RunSelectDriveDialog(owner, m_language, entry);
    };

    // Ticks every 100 ms into onPositionTimer once started; the constructor only configures it.
    m_positionTimer.setInterval(100);
    connect(&m_positionTimer, &QTimer::timeout, this, &CZivezoRidaraDlg::onPositionTimer);

    // Start-up order: icon, title, controls (with the settings), the normal
    // layout, the background, then the skin.
    setWindowIcon(AppIcon());
    setWindowTitle(text(TextId::WindowTitle));
    setAutoFillBackground(false);
    // Controls must exist before InitControls, which starts the player on the panes and sets the
    // sliders from the stored settings.
    createControls(options.withMapView);
    // An engine factory is handed on only when a real map view was made; the placeholder widget
    // takes none.
    if (m_mapView && options.mapEngine)
        m_mapView->setEngineFactory(std::move(options.mapEngine));
    InitControls();
    setAcceptDrops(true);
    if (options.watchCards)
        startCardWatcher(options.cardTables);
    // LayoutForMode also disables the four view buttons, and they stay disabled until
    // ApplyViewLayout runs.
    LayoutForMode(ViewMode::Normal);
    SizeToBackground();
    setUpSkin();
    connectViewCommands();
    // The stored volume and brightness take effect now rather than at the
    // next slider move, so what is heard and seen matches the sliders.
    OnSliderMoved(IDC_VOLUME, slider(IDC_VOLUME)->GetPos());
    OnSliderMoved(IDC_BRIGHTNESS, slider(IDC_BRIGHTNESS)->GetPos());
}

CZivezoRidaraDlg::~CZivezoRidaraDlg()
{
    // The timer stops first so no tick reaches a window being torn down; m_playerStarted keeps
    // Uninit from running on a player that Init never reached.
    m_positionTimer.stop();
    // Its thread posts to this window: stop it first.
    m_cardWatcher.reset();
    // The workers draw into the panes and call back into m_textData: stop
    // them before any of that goes away.
    if (m_playerStarted)
        m_player->Uninit();
}

// nullptr when the control under id is not a CBitmapSlider.
CBitmapSlider* CZivezoRidaraDlg::slider(int id) const
{
    return qobject_cast<CBitmapSlider*>(control(id));
}

// nullptr when the control under id is not a CxSkinButton; checkOf and setCheckOf rely on that.
CxSkinButton* CZivezoRidaraDlg::checkButton(int id) const
{
    return qobject_cast<CxSkinButton*>(control(id));
}

QImage CZivezoRidaraDlg::skin(SkinId id) const
{
    return SkinImage(id, m_language);
}

QString CZivezoRidaraDlg::text(TextId id) const
{
    return QString::fromStdString(FormatResourceString(m_language, id));
}

QString CZivezoRidaraDlg::tooltip(MainControlId id) const
{
    return QString::fromUtf8(ControlTooltip(id, m_language));
}

// Object name "c<id>" and no focus, so a click does not take keyboard focus from the list; the
// skin ids are only recorded here, and setUpSkin loads the images later.
CBitmapButtonTrans* CZivezoRidaraDlg::addButton(MainControlId id, SkinId normal, SkinId pressed,
                                                SkinId disabled)
{
    auto* button = new CBitmapButtonTrans(this);
    button->setObjectName(QString("c%1").arg(id));
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(tooltip(id));
    m_controls.insert(id, button);
    m_skinButtons.push_back({id, normal, pressed, disabled});
    return button;
}

// Same as addButton but for the two-state skin buttons; border is passed on to SetSkin in
// setUpSkin.
CxSkinButton* CZivezoRidaraDlg::addCheck(MainControlId id, SkinId normal, SkinId pressed,
                                         SkinId disabled, bool border)
{
    auto* button = new CxSkinButton(CxSkinButton::CheckBox, this);
    button->setObjectName(QString("c%1").arg(id));
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(tooltip(id));
    m_controls.insert(id, button);
    m_skinChecks.push_back({id, normal, pressed, disabled, border});
    return button;
}

// The background is auto-filled so that the black Window colour set in createLabels shows behind
// the 11-pixel text.
QLabel* CZivezoRidaraDlg::addLabel(int id, const QString& text)
{
    auto* label = new QLabel(text, this);
    label->setObjectName(QString("c%1").arg(id));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont font = label->font();
    font.setPixelSize(11);
    label->setFont(font);
    label->setAutoFillBackground(true);
    m_controls.insert(id, label);
    return label;
}

// connectButtons comes last because it looks the controls up by id and casts them to buttons.
void CZivezoRidaraDlg::createControls(bool withMapView)
{
    createViewAreas(withMapView);
    createSliders();
    createLabels();
    createButtons();
    connectButtons();
}

// The panes, the map, the recording list and the graph.
void CZivezoRidaraDlg::createViewAreas(bool withMapView)
{
    m_frontPane = new PicturePane(this);
    m_frontPane->setObjectName("c1238");
    m_controls.insert(IDC_FRONT_PANE, m_frontPane);
    m_rearPane = new PicturePane(this);
    m_rearPane->setObjectName("c1239");
    m_controls.insert(IDC_REAR_PANE, m_rearPane);

    // Without a map view a plain widget stands in the map's place, so the layout code can place
    // m_mapWidget either way, while m_mapView is not set.
    if (withMapView) {
        m_mapView = new CMapView(this);
        connect(m_mapView, &CMapView::routeClicked, this, &CZivezoRidaraDlg::seekToRoutePoint);
        m_mapWidget = m_mapView;
    } else {
        m_mapWidget = new QWidget(this);
    }
    m_mapWidget->setObjectName("c1106");
    m_controls.insert(IDC_MAP, m_mapWidget);

    m_listFilename = new QTreeWidget(this);
    m_listFilename->setObjectName("c1013");
    m_controls.insert(IDC_LIST, m_listFilename);

    // The graph fixes its drawing size when it is made.
    m_graph = new CGraphStatic(QSize(760, 104), this);
    m_graph->setObjectName("c1156");
    m_controls.insert(IDC_GRAPH, m_graph);
}

void CZivezoRidaraDlg::createSliders()
{
    // The seek, volume and brightness sliders are made alike; each is told its id and reports
    // moves to OnSliderMoved.
    for (int id : {IDC_SEEK, IDC_VOLUME, IDC_BRIGHTNESS}) {
        auto* s = new CBitmapSlider(this);
        s->setObjectName(QString("c%1").arg(id));
        s->setControlId(id);
        s->SetDrawFocusRect(false);
        connect(s, &CBitmapSlider::moved, this, &CZivezoRidaraDlg::OnSliderMoved);
        m_controls.insert(id, s);
    }
}

void CZivezoRidaraDlg::createLabels()
{
    QLabel* current = addLabel(IDC_TIME_CURRENT, "00:00:00");
    QLabel* total = addLabel(IDC_TIME_TOTAL, "00:00:00");
    QLabel* speed = addLabel(IDC_SPEED, "Km/h");
    QLabel* gpsTime = addLabel(IDC_GPS_TIME, "");
    // Shown only away from normal speed.
    QLabel* playSpeed = addLabel(IDC_PLAY_SPEED, "");
    playSpeed->hide();
    // Time labels white on black, the speed red on black.
    for (QLabel* label : {current, total, speed, gpsTime, playSpeed}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, Qt::black);
        palette.setColor(QPalette::WindowText,
                         label == speed ? QColor(255, 0, 0) : QColor(255, 255, 255));
        label->setPalette(palette);
    }
    // The status line is registered under IDC_STATUS like the labels but gets none of their
    // palette.
    m_statusLine = new StatusLine(this);
    m_statusLine->setObjectName(QString("c%1").arg(IDC_STATUS));
    m_controls.insert(IDC_STATUS, m_statusLine);
}

void CZivezoRidaraDlg::createButtons()
{
    addButton(IDC_OPEN, kSkinOpenNormal, kSkinOpenPressed);
    addButton(IDC_STOP, kSkinStopNormal, kSkinStopPressed);
    addButton(IDC_PRE, kSkinPreviousNormal, kSkinPreviousPressed);
    addButton(IDC_BACK10, kSkinBack10sNormal, kSkinBack10sPressed);
    // Play and pause give only a normal image; their other states use addButton's defaults.
    addButton(IDC_PLAY, kSkinPlayNormal);
    addButton(IDC_PAUSE, kSkinPauseNormal);
    addButton(IDC_FORWARD10, kSkinForward10sNormal, kSkinForward10sPressed);
    addButton(IDC_NEXT, kSkinNextNormal, kSkinNextPressed);
    addButton(IDC_ZOOM, kSkinZoomNormal, kSkinZoomPressed);
    addButton(IDC_CAPTURE, kSkinCaptureNormal, kSkinCapturePressed);
    addButton(IDC_SETTING, kSkinSettingsNormal, kSkinSettingsPressed);
    // Disabled, so the brightness icon is drawn like a button but cannot be clicked.
    addButton(IDC_BRIGHTNESS_SYMBOL, kSkinBrightnessSymbol)->setEnabled(false);
    addButton(IDC_MINIMIZE, kSkinMinimiseNormal, kSkinMinimisePressed);
    addButton(IDC_FULLSCREEN, kSkinFullScreenNormal, kSkinFullScreenPressed);
    addButton(IDC_CLOSE, kSkinCloseNormal, kSkinClosePressed);
    addButton(IDC_RESTORE, kSkinRestoreNormal, kSkinRestorePressed);
    addButton(IDC_CHANGE_VIEW, kSkinChangeViewNormal, kSkinChangeViewPressed,
              kSkinChangeViewDisabled);
    addButton(IDC_MAP_SIZE, kSkinMapSizeNormal, kSkinMapSizePressed, kSkinMapSizeDisabled);
    addButton(IDC_FOLDER_DRIVING, kSkinFolderDrivingNormal, kSkinFolderDrivingPressed);
    addButton(IDC_FOLDER_EVENT, kSkinFolderEventNormal, kSkinFolderEventPressed);
    addButton(IDC_FOLDER_PARKING, kSkinFolderParkingNormal, kSkinFolderParkingPressed);
    addButton(IDC_FOLDER_USER, kSkinFolderManualNormal, kSkinFolderManualPressed);
    addButton(IDC_FOLDER_ALL, kSkinFolderAllNormal, kSkinFolderAllPressed);
    addCheck(IDC_MAP_TAB, kSkinMapTabNormal, kSkinMapTabChecked, kSkinMapTabDisabled, false);
    addCheck(IDC_PICTURE_TAB, kSkinPictureTabNormal, kSkinPictureTabChecked,
             kSkinPictureTabDisabled, false);
    addCheck(IDC_MIRROR, kSkinMirrorNormal, kSkinMirrorPressed, kNoSkin, true);
    addCheck(IDC_MUTE, kSkinMuteNormal, kSkinMuteChecked, kNoSkin, true);
    // Restore appears only in full screen, where LayoutForMode shows it.
    control(IDC_RESTORE)->hide();
}

void CZivezoRidaraDlg::connectButtons()
{
    // control(id) must be a QAbstractButton for each id passed; the slot is generic, so this
    // class's members and QWidget::showMinimized both fit.
    auto onClick = [this](int id, auto slot) {
        connect(static_cast<QAbstractButton*>(control(id)), &QAbstractButton::clicked, this, slot);
    };
    onClick(IDC_CLOSE, &CZivezoRidaraDlg::OnClose);
    onClick(IDC_MINIMIZE, &QWidget::showMinimized);
    onClick(IDC_PRE, &CZivezoRidaraDlg::GoToPreviousRecording);
    onClick(IDC_PLAY, &CZivezoRidaraDlg::OnPlay);
    onClick(IDC_PAUSE, &CZivezoRidaraDlg::OnPause);
    onClick(IDC_STOP, &CZivezoRidaraDlg::OnStop);
    onClick(IDC_NEXT, &CZivezoRidaraDlg::GoToNextRecording);
    onClick(IDC_BACK10, &CZivezoRidaraDlg::OnStepBackward);
    onClick(IDC_FORWARD10, &CZivezoRidaraDlg::OnStepForward);
    onClick(IDC_OPEN, &CZivezoRidaraDlg::OnOpen);
    onClick(IDC_MUTE, &CZivezoRidaraDlg::OnMute);
    onClick(IDC_MIRROR, &CZivezoRidaraDlg::OnMirror);
    connect(static_cast<QAbstractButton*>(control(IDC_FOLDER_DRIVING)), &QAbstractButton::clicked,
            this, [this] { ShowFolder("DRIVING"); });
    connect(static_cast<QAbstractButton*>(control(IDC_FOLDER_EVENT)), &QAbstractButton::clicked,
            this, [this] { ShowFolder("EVENT"); });
    connect(static_cast<QAbstractButton*>(control(IDC_FOLDER_PARKING)), &QAbstractButton::clicked,
            this, [this] { ShowFolder("PARKING"); });
    connect(static_cast<QAbstractButton*>(control(IDC_FOLDER_USER)), &QAbstractButton::clicked,
            this, [this] { ShowFolder("USER"); });
    connect(static_cast<QAbstractButton*>(control(IDC_FOLDER_ALL)), &QAbstractButton::clicked, this,
            &CZivezoRidaraDlg::ShowAllFolders);
    // The double-clicked item is passed on as its top-level row index.
    connect(m_listFilename, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int) {
                OnListDoubleClicked(m_listFilename->indexOfTopLevelItem(item));
            });
}

void CZivezoRidaraDlg::InitControls()
{
    startPlayer();
    setUpListColumns();
    setUpListBehaviour();
    setUpListPalette();
    setUpListStyleSheet();
    // Ranges first, so the stored values come back as stored (a brightness
    // of -3 stays -3).
    setUpSliderRanges();
    InitConfig();
}

// The panes start collapsed in their normal places; the player draws into them.
void CZivezoRidaraDlg::startPlayer()
{
    // The panes are placed before Init so the player starts with them in their normal spots;
    // m_playerStarted is set straight after Init, so the destructor calls Uninit exactly when Init
    // ran.
    m_frontPane->place(Collapsed(kLargePaneRect));
    m_rearPane->place(Collapsed(kSmallPaneRect));

    m_player->Init(m_frontPane, m_rearPane);
    m_playerStarted = true;
    // Both callbacks take this as context, and the static trampolines below cast it back.
    m_player->SetTextCallback(this, &CZivezoRidaraDlg::textLineCallback);
    m_player->setSwitchCallback(this, &CZivezoRidaraDlg::playerSwitchCallback);
    // The player's current switch count becomes the baseline for comparing later counts.
    m_seenSwitches = m_player->switchCount();

    m_viewMode = ViewMode::Normal;
    // m_places starts with all three views Hidden, and the map widget starts collapsed at the
    // small pane.
    m_places = {};
    m_mapWidget->setGeometry(Collapsed(kSmallPaneRect));
}

void CZivezoRidaraDlg::setUpListColumns()
{
    // Six columns; 0 (name) and 5 (full path) stay hidden.
    struct Column {
        TextId heading;
        int koreanWidth, englishWidth;
        Qt::Alignment alignment;
    };
    // Korean and English widths differ per column; name and path get width 0 and are also hidden.
    const Column columns[6] = {
        {TextId::ColumnName, 0, 0, Qt::AlignLeft},
        {TextId::ColumnType, 40, 60, Qt::AlignHCenter},
        {TextId::ColumnDate, 130, 180, Qt::AlignHCenter},
        {TextId::ColumnRear, 40, 60, Qt::AlignHCenter},
        {TextId::ColumnSize, 90, 90, Qt::AlignHCenter},
        {TextId::ColumnPath, 0, 0, Qt::AlignHCenter},
    };
    const bool korean = m_language == Language::Korean;
    m_listFilename->setColumnCount(6);
    QStringList headings;
    for (int c = 0; c < 6; ++c)
        headings << text(columns[c].heading);
    m_listFilename->setHeaderLabels(headings);
    for (int c = 0; c < 6; ++c)
        m_listFilename->headerItem()->setTextAlignment(c, columns[c].alignment | Qt::AlignVCenter);
    // A minimum of 0 lets the two zero-width columns really be 0 wide.
    m_listFilename->header()->setMinimumSectionSize(0);
    for (int c = 0; c < 6; ++c)
        m_listFilename->setColumnWidth(c,
                                       korean ? columns[c].koreanWidth : columns[c].englishWidth);
    m_listFilename->setColumnHidden(0, true);
    m_listFilename->setColumnHidden(5, true);
    // The alignments, each with vertical centring, are kept per column index in
    // m_columnAlignments.
    m_columnAlignments.clear();
    for (const Column& column : columns)
        m_columnAlignments.push_back(column.alignment | Qt::AlignVCenter);
}

void CZivezoRidaraDlg::setUpListBehaviour()
{
    // No clicking, sorting or resizing through the header.
    m_listFilename->header()->setEnabled(false);
    m_listFilename->header()->setSectionsClickable(false);
    m_listFilename->header()->setSectionsMovable(false);
    m_listFilename->header()->setSectionResizeMode(QHeaderView::Fixed);
    m_listFilename->header()->setStretchLastSection(false);
    m_listFilename->setSortingEnabled(false);
    m_listFilename->setRootIsDecorated(false);
    m_listFilename->setIndentation(0);
    m_listFilename->setItemsExpandable(false);
    m_listFilename->setUniformRowHeights(true);
    m_listFilename->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listFilename->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_listFilename->setAllColumnsShowFocus(true);
    m_listFilename->setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUpTrackMenu();
}

void CZivezoRidaraDlg::setUpListPalette()
{
    QPalette palette = m_listFilename->palette();
    // All three colour groups get the same black background and white text, so the list looks the
    // same whether enabled, disabled, focused or not.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, Qt::black);
        palette.setColor(group, QPalette::AlternateBase, Qt::black);
        palette.setColor(group, QPalette::Window, Qt::black);
        palette.setColor(group, QPalette::Text, Qt::white);
        palette.setColor(group, QPalette::WindowText, Qt::white);
    }
    // The selection stays visible when the list has no focus.
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    m_listFilename->setPalette(palette);
}

void CZivezoRidaraDlg::setUpListStyleSheet()
{
    // The header and the scroll bar in the skin's dark tones.
    m_listFilename->setStyleSheet(
        "QTreeView { background: black; color: white; border: 0; }"
        "QHeaderView::section { background: #1b1e22; color: #8a9096; border: 0;"
        " border-right: 1px solid #2a2e33; padding: 1px; }"
        "QScrollBar:horizontal { background: #101214; height: 10px; border: 0; }"
        "QScrollBar::handle:horizontal { background: #3a4047; min-width: 24px; border-radius: 3px; "
        "}"
        "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }"
        "QScrollBar:vertical { background: #101214; width: 10px; border: 0; }"
        "QScrollBar::handle:vertical { background: #3a4047; min-height: 24px; border-radius: 3px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }");
}

void CZivezoRidaraDlg::setUpSliderRanges()
{
    // Volume runs from 0 to 99 with a page step of 25; brightness runs from -5 to 5.
    slider(IDC_VOLUME)->SetRange(0, 99);
    slider(IDC_VOLUME)->SetPageSize(25);
    slider(IDC_BRIGHTNESS)->SetRange(-5, 5);
}

// Runs after LayoutForMode and loads, in the window's language, every skin image that addButton
// and addCheck recorded.
void CZivezoRidaraDlg::setUpSkin()
{
    m_background = skin(kSkinBackground);
    for (const SkinButton& b : m_skinButtons) {
        auto* button = static_cast<CBitmapButtonTrans*>(control(b.id));
        // Black is the transparent colour for every bitmap button, and the normal image is also
        // given for the third state.
        button->SetTransColor(QColor(0, 0, 0));
        const QImage normal = skin(b.normal);
        button->LoadBitmaps(normal, skin(b.pressed), normal, skin(b.disabled));
    }
    for (const SkinCheck& c : m_skinChecks) {
        // The third, fifth and sixth image slots stay empty.
        checkButton(c.id)->SetSkin(skin(c.normal), skin(c.pressed), QImage(), skin(c.disabled),
                                   QImage(), QImage(), CxSkinButton::Copy, c.border, 0);
    }
    // The slider's channel bitmap gives it its size (the seek bar 390 x 14
    // until the normal layout is applied again).
    const QImage thumb = skin(kSkinSliderThumb);
    const QColor fromPixel; // invalid: the colour of the bitmap's pixel at (0, 0)
    slider(IDC_SEEK)->SetBitmapChannel(skin(kSkinSeekChannel), skin(kSkinSeekChannelActive), true,
                                       fromPixel, 0, 0);
    slider(IDC_VOLUME)
        ->SetBitmapChannel(skin(kSkinShortChannel), skin(kSkinShortChannelActive), true, fromPixel,
                           0, 0);
    slider(IDC_BRIGHTNESS)
        ->SetBitmapChannel(skin(kSkinShortChannel), skin(kSkinShortChannelActive), true, fromPixel,
                           0, 0);
    for (int id : {IDC_SEEK, IDC_VOLUME, IDC_BRIGHTNESS})
        slider(id)->SetBitmapThumb(thumb, thumb, true, fromPixel, 0, 0);

    m_graph->SetRange(200, 50);
    m_graph->SetPointSpacing(13);
    m_graph->ShowGrid(true);
    // Three series drawn in blue, yellow and red; their handles are kept in m_seriesX, m_seriesY
    // and m_seriesZ.
    m_seriesX = m_graph->AddSeries(QColor(0, 0, 255), 1);
    m_seriesY = m_graph->AddSeries(QColor(255, 255, 0), 1);
    m_seriesZ = m_graph->AddSeries(QColor(255, 0, 0), 1);
}

// These helpers do nothing when control(id) gives nullptr.
void CZivezoRidaraDlg::setGeometryOf(MainControlId id, const QRect& rect)
{
    if (QWidget* w = control(id))
        w->setGeometry(rect);
}

void CZivezoRidaraDlg::setEnabledOf(int id, bool enabled)
{
    if (QWidget* w = control(id))
        w->setEnabled(enabled);
}

void CZivezoRidaraDlg::setShownOf(int id, bool shown)
{
    if (QWidget* w = control(id))
        w->setVisible(shown);
}

void CZivezoRidaraDlg::setCheckOf(int id, bool checked)
{
    if (CxSkinButton* b = checkButton(id))
        b->SetCheck(checked);
}

// False both when the button is unchecked and when the id is not a check button.
bool CZivezoRidaraDlg::checkOf(int id) const
{
    CxSkinButton* b = checkButton(id);
    return b && b->GetCheck();
}

// Exactly one of the two buttons is shown.
void CZivezoRidaraDlg::showPlayButton(bool playVisible)
{
    setShownOf(IDC_PLAY, playVisible);
    setShownOf(IDC_PAUSE, !playVisible);
}

bool CZivezoRidaraDlg::isPlayButtonShown() const
{
    // isHidden rather than isVisible: it reflects only this button's own state, so the answer
    // holds before the window is shown, as when the constructor runs LayoutForMode.
    return !control(IDC_PLAY)->isHidden();
}

// Sets geometry and visibility for one mode; where the three views go is left to ApplyViewLayout.
void CZivezoRidaraDlg::LayoutForMode(ViewMode mode)
{
    // Controls that only the normal layout shows.
    static constexpr MainControlId kNormalOnly[] = {
        IDC_GRAPH,       IDC_LIST,           IDC_SETTING,      IDC_CAPTURE,
        IDC_ZOOM,        IDC_PICTURE_TAB,    IDC_MAP_TAB,      IDC_MAP_SIZE,
        IDC_FULLSCREEN,  IDC_FOLDER_DRIVING, IDC_FOLDER_EVENT, IDC_FOLDER_PARKING,
        IDC_FOLDER_USER, IDC_FOLDER_ALL,     IDC_MIRROR,       IDC_OPEN,
    };
    const bool normal = mode == ViewMode::Normal;
    if (normal) {
        for (const ControlPlace& place : kNormalPlaces)
            setGeometryOf(place.id, place.rect);
        // PAUSE shares PLAY's place; whichever matches the state stays.
        showPlayButton(isPlayButtonShown());
        // Repaint the sliders at their new geometry.
        for (int id : {IDC_SEEK, IDC_VOLUME, IDC_BRIGHTNESS})
            control(id)->update();
        // Only the normal layout shows change view again here; full screen leaves its visibility
        // as it was.
        setShownOf(IDC_CHANGE_VIEW, true);
    } else {
        // Both panes share the rectangle; ApplyViewLayout shows one.
        const QRect panes = FullScreenPaneRect(size());
        m_frontPane->place(panes);
        m_rearPane->place(panes);
        // The full-screen rectangles come from the current window size, which is why resizeEvent
        // reruns this.
        for (const ControlPlace& place : FullScreenPlaces(size()))
            setGeometryOf(place.id, place.rect);
    }
    for (MainControlId id : kNormalOnly)
        setShownOf(id, normal);
    setShownOf(IDC_RESTORE, !normal);
    // ApplyViewLayout enables these again as far as the recording allows.
    for (int id : {IDC_CHANGE_VIEW, IDC_MAP_SIZE, IDC_MAP_TAB, IDC_PICTURE_TAB})
        setEnabledOf(id, false);
    update();
}

void CZivezoRidaraDlg::SizeToBackground()
{
    // The window size follows the background bitmap, or kNormalWindowSize when that failed to
    // load. The window is then centred in its screen's available area, falling back to the primary
    // screen, and it is not moved when there is no screen at all.
    m_background = skin(kSkinBackground);
    const QSize size = m_background.isNull() ? kNormalWindowSize : m_background.size();
    resize(size);
    if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        move(available.center() - QPoint(size.width() / 2, size.height() / 2));
    }
}

void CZivezoRidaraDlg::placeView(QWidget* view, ViewPlace place)
{
    // PicturePanes are moved through place() and any other view, the map, through setGeometry;
    // Large picks the large pane rectangle and any other place the small one.
    auto* pane = qobject_cast<PicturePane*>(view);
    auto put = [&](const QRect& rect) {
        if (pane)
            pane->place(rect);
        else
            view->setGeometry(rect);
    };
    // Collapsed first, so the view sees a size change every time it is placed.
    const QRect rect = place == ViewPlace::Large ? kLargePaneRect : kSmallPaneRect;
    put(Collapsed(rect));
    put(rect);
    view->show();
}

void CZivezoRidaraDlg::ApplyViewLayout()
{
    // The channel count of the current recording decides which view buttons work.
    const int channels = m_player->GetChannelCount();
    enableViewButtons(channels);
    if (m_viewMode == ViewMode::Normal) {
        placeViews(channels);
    } else {
        // Full screen shows only the picture placed Large: {front Small, rear Large} leaves only
        // the rear pane visible, and the map stays collapsed.
        m_frontPane->setVisible(m_places.front == ViewPlace::Large);
        m_rearPane->setVisible(m_places.rear == ViewPlace::Large);
        m_mapWidget->setGeometry(Collapsed(kSmallPaneRect));
    }
    // The panes publish their new size to the worker as they are placed, so
    // no pause is needed before the next frame is drawn.
    update();
}

void CZivezoRidaraDlg::enableViewButtons(int channels)
{
    // Everything is first enabled and the map tab unchecked, then the channel count disables: one
    // channel turns off change view and both tabs but leaves map size on, and with 0 channels
    // change view keeps whatever state it had.
    setCheckOf(IDC_MAP_TAB, false);
    setEnabledOf(IDC_MAP_TAB, true);
    setEnabledOf(IDC_MAP_SIZE, true);
    setEnabledOf(IDC_PICTURE_TAB, true);
    if (channels == 1) {
        setEnabledOf(IDC_CHANGE_VIEW, false);
        setEnabledOf(IDC_PICTURE_TAB, false);
        setEnabledOf(IDC_MAP_TAB, false);
    } else if (channels > 1) {
        setEnabledOf(IDC_CHANGE_VIEW, true);
        // In full screen the tabs and map size keep the enabled state set above; LayoutForMode has
        // hidden them there.
        if (m_viewMode == ViewMode::Normal) {
            setEnabledOf(IDC_PICTURE_TAB, true);
            setEnabledOf(IDC_MAP_TAB, true);
            setEnabledOf(IDC_MAP_SIZE, true);
        }
    }
}

void CZivezoRidaraDlg::placeViews(int channels)
{
    using enum ViewPlace;
    // Front, rear, then map: a later step can overwrite a check an earlier one set. Example {front
    // Hidden, rear Small, map Large}: the front step clears the picture tab, the rear step sets
    // it, and then the large map clears it and checks the map tab.
    if (m_places.front == Hidden) {
        m_frontPane->hide();
        setCheckOf(IDC_PICTURE_TAB, false);
    } else {
        placeView(m_frontPane, m_places.front);
        if (m_places.front == Small)
            setCheckOf(IDC_PICTURE_TAB, true);
    }

    // With one channel the rear pane is hidden whatever m_places.rear says.
    if (channels < 2) {
        m_rearPane->hide();
    } else if (m_places.rear == Hidden) {
        m_rearPane->hide();
        // This collapses the map widget too; the map step below places it again when the map is
        // shown.
        m_mapWidget->setGeometry(Collapsed(kSmallPaneRect));
        setCheckOf(IDC_PICTURE_TAB, false);
    } else {
        placeView(m_rearPane, m_places.rear);
        if (m_places.rear == Small)
            setCheckOf(IDC_PICTURE_TAB, true);
    }

    if (m_places.map == Hidden) {
        m_mapWidget->setGeometry(Collapsed(kSmallPaneRect));
        setCheckOf(IDC_MAP_TAB, false);
    } else if (m_places.map == Large) {
        placeView(m_mapWidget, Large);
        if (m_places.front == Small) {
            setCheckOf(IDC_PICTURE_TAB, true);
            setCheckOf(IDC_MAP_TAB, false);
        } else if (m_places.rear == Small) {
            setCheckOf(IDC_PICTURE_TAB, false);
            setCheckOf(IDC_MAP_TAB, true);
        }
        // Both tabs are repainted explicitly after their checks change.
        control(IDC_PICTURE_TAB)->update();
        control(IDC_MAP_TAB)->update();
    } else {
        placeView(m_mapWidget, Small);
        setCheckOf(IDC_MAP_TAB, true);
    }
    // MapSizeButtonText depends only on m_places.map, so the text matches the placement just made.
    setMapSizeText(text(MapSizeButtonText(m_places)));
}

void CZivezoRidaraDlg::setMapSizeText(const QString& text)
{
    // Only the tooltip and the accessible name change; the button's bitmaps stay the same.
    QWidget* button = control(IDC_MAP_SIZE);
    button->setToolTip(text);
    button->setAccessibleName(text);
}

void CZivezoRidaraDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Black first, so full screen and a missing background both show black around the panes.
    painter.fillRect(rect(), Qt::black);
    if (m_viewMode == ViewMode::Normal && !m_background.isNull())
        painter.drawImage(0, 0, m_background);
}

void CZivezoRidaraDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The window manager maximises after the request returns: lay the full
    // screen out again for the size it ends up with.
    if (m_viewMode == ViewMode::FullScreen) {
        LayoutForMode(ViewMode::FullScreen);
        ApplyViewLayout();
    }
}

void CZivezoRidaraDlg::mousePressEvent(QMouseEvent* event)
{
    // Any free spot drags the window in the normal mode.
    if (m_viewMode == ViewMode::Normal && event->button() == Qt::LeftButton && windowHandle()) {
        // startSystemMove returns false where the platform cannot move the window, and the press
        // then goes to the base class.
        if (windowHandle()->startSystemMove()) {
            event->accept();
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void CZivezoRidaraDlg::InitConfig()
{
    // Called after setUpSliderRanges, so the stored positions land in the final ranges; the same
    // file also supplies m_prefs, with the system measurement locale passed along.
    ViewerSettings settings = ReadViewerSettings(kViewerSettingsPath);
    slider(IDC_BRIGHTNESS)->SetPos(settings.brightness);
    slider(IDC_VOLUME)->SetPos(settings.volume);
    m_prefs = ReadViewerPrefs(kViewerSettingsPath, SystemMeasurementLocale());
}

void CZivezoRidaraDlg::SaveConfig()
{
    // The current slider positions are written back, and whether the write succeeded is ignored.
    WriteViewerSettings(kViewerSettingsPath, ViewerSettings{slider(IDC_BRIGHTNESS)->GetPos(),
                                                            slider(IDC_VOLUME)->GetPos()});
}

QMessageBox::StandardButton CZivezoRidaraDlg::message(const QString& text, const QString& caption,
                                                      QMessageBox::StandardButtons buttons)
{
    // Without a hook NoButton comes back, which OnClose treats like No.
    if (!hooks.messageBox)
        return QMessageBox::NoButton;
    return hooks.messageBox(this, text, caption, buttons);
}

void CZivezoRidaraDlg::showStatus(const QString& text)
{
    // The line goes away by itself; the log keeps it for a report.
    Log::info("status: %s", text.toUtf8().constData());
    m_statusLine->showMessage(text);
}

void CZivezoRidaraDlg::OnClose()
{
    // The settings are saved and the player stopped and closed before the question is asked, so
    // answering No leaves the window open with nothing playing.
    SaveConfig();
    m_player->Stop();
    m_player->Close();
    m_positionTimer.stop();
    m_resumeDeadlineMs = 0;
    const auto answer = message(text(TextId::QuitQuestion), text(TextId::QuitCaption),
                                QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes)
        close();
}

void CZivezoRidaraDlg::textLineCallback(void* context, const char* text, int size, int positionMs)
{
    // context is the this given to SetTextCallback, and the call is forwarded unchanged.
    static_cast<CZivezoRidaraDlg*>(context)->OnSensorLine(text, size, positionMs);
}

void CZivezoRidaraDlg::playerSwitchCallback(void* context)
{
    // Worker thread: the lines that follow are the next recording's.
    static_cast<CZivezoRidaraDlg*>(context)->m_textData.clear();
}

void CZivezoRidaraDlg::OnSensorLine(const char* text, int size, int positionMs)
{
    // Worker thread: CTextData takes its own lock.
    m_textData.OnSensorLine(text, size, positionMs);
}
