// The main window's view commands: moving the pictures and the map between
// the two panes, full screen and back, and the zoom window.

#include "app/ViewSwitching.h"
#include "app/ZivezoRidaraDlg.h"
#include "media/Log.h"
#include "media/MediaPlayer.h"
#include "ui/ZoomDlg.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QScreen>

void CZivezoRidaraDlg::OnBnClickedButtonChangeView()
{
    Log::debug("OnBnClickedButtonChangeView()");
    const int channels = m_player->GetChannelCount();
    if (channels < 2)
        return;
    m_places = ChangeView(m_places, channels);
    ApplyViewLayout();
}

void CZivezoRidaraDlg::OnMapTab()
{
    const int channels = m_player->GetChannelCount();
    if (channels < 2)
        return;
    setCheckOf(IDC_PICTURE_TAB, false);
    setCheckOf(IDC_MAP_TAB, true);
    m_places = MapTab(m_places, channels);
    ApplyViewLayout();
}

void CZivezoRidaraDlg::OnPictureTab()
{
    const int channels = m_player->GetChannelCount();
    if (channels < 2)
        return;
    setCheckOf(IDC_PICTURE_TAB, true);
    setCheckOf(IDC_MAP_TAB, false);
    m_places = PictureTab(m_places, channels);
    ApplyViewLayout();
}

void CZivezoRidaraDlg::OnMapLargeOrSmall()
{
    m_places = MapLargeOrSmall(m_places, m_player->GetChannelCount());
    ApplyViewLayout();
}

void CZivezoRidaraDlg::resetTimeLabelsWhenStopped()
{
    const int state = m_player->GetState();
    if (state == kStateStopped || state < 0) {
        static_cast<QLabel*>(control(IDC_TIME_CURRENT))->setText("00:00:00");
        static_cast<QLabel*>(control(IDC_TIME_TOTAL))->setText("00:00:00");
    }
}

void CZivezoRidaraDlg::EnterFullScreen()
{
    // Take the screen at once: without a window manager nothing would
    // maximise the window, and with one the layout below sees the final size.
    if (QScreen* screen = this->screen())
        setGeometry(screen->availableGeometry());
    showMaximized();
    m_viewMode = ViewMode::FullScreen;
    m_background = QImage(); // the window turns black
    // The map is not shown in full screen: a picture takes the large pane.
    m_places = ForFullScreen(m_places, m_player->GetChannelCount());
    resetTimeLabelsWhenStopped();
    LayoutForMode(ViewMode::FullScreen);
    ApplyViewLayout();
}

void CZivezoRidaraDlg::LeaveFullScreen()
{
    showNormal();
    m_viewMode = ViewMode::Normal;
    resetTimeLabelsWhenStopped();
    LayoutForMode(ViewMode::Normal);
    SizeToBackground();
    ApplyViewLayout();
}

void CZivezoRidaraDlg::ShowZoomWindow()
{
    if (!m_pZoomDlg)
        m_pZoomDlg = std::make_unique<CZoomDlg>();
    m_pZoomDlg->showAtHome();
}

void CZivezoRidaraDlg::addButtonMenu(MainControlId id, std::vector<MenuItem> items)
{
    QWidget* button = control(id);
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(button, &QWidget::customContextMenuRequested, this,
            [this, button, items = std::move(items)](const QPoint& at) {
                QMenu menu(this);
                for (const MenuItem& item : items)
                    menu.addAction(text(item.text), this, item.slot);
                menu.exec(button->mapToGlobal(at));
            });
}

void CZivezoRidaraDlg::connectViewCommands()
{
    auto onClick = [this](int id, void (CZivezoRidaraDlg::*slot)()) {
        connect(static_cast<QAbstractButton*>(control(id)), &QAbstractButton::clicked, this,
                [this, slot] { (this->*slot)(); });
    };
    onClick(IDC_CHANGE_VIEW, &CZivezoRidaraDlg::OnBnClickedButtonChangeView);
    onClick(IDC_MAP_TAB, &CZivezoRidaraDlg::OnMapTab);
    onClick(IDC_PICTURE_TAB, &CZivezoRidaraDlg::OnPictureTab);
    onClick(IDC_MAP_SIZE, &CZivezoRidaraDlg::OnMapLargeOrSmall);
    onClick(IDC_FULLSCREEN, &CZivezoRidaraDlg::EnterFullScreen);
    onClick(IDC_RESTORE, &CZivezoRidaraDlg::LeaveFullScreen);
    onClick(IDC_ZOOM, &CZivezoRidaraDlg::ShowZoomWindow);
    onClick(IDC_CAPTURE, &CZivezoRidaraDlg::OnCapture);
    onClick(IDC_SETTING, &CZivezoRidaraDlg::OnSetting);
    // Right-click menus: the capture button offers the captioned picture
    // beside the plain one; the settings button the viewer's own settings
    // beside the recorder's, which a click still opens at once.
    addButtonMenu(IDC_CAPTURE, {{TextId::CapturePictures, &CZivezoRidaraDlg::OnCapture},
                                {TextId::CaptureCaptioned, &CZivezoRidaraDlg::OnCaptionedCapture}});
    addButtonMenu(IDC_SETTING, {{TextId::RecorderSettingsItem, &CZivezoRidaraDlg::OnSetting},
                                {TextId::ViewerSettingsItem, &CZivezoRidaraDlg::OnViewerPrefs}});
    installKeyHandling();
}
