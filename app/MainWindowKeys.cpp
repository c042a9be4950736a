// The main window's keys: every key-down anywhere in the window is handled
// here and goes no further, so Escape does not close the window, Tab does
// not move the focus and the arrows do not move the list selection.

#include "app/KeyCommands.h"
#include "app/ZivezoRidaraDlg.h"
#include "media/Log.h"
#include "ui/BitmapSlider.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTreeWidget>

namespace
{

// The platform-neutral key code the debug output and the key table use.
int virtualKeyOf(int qtKey)
{
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return qtKey; // 'A' ... 'Z'
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return qtKey;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 112 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    case Qt::Key_Comma:
        return 188;
    case Qt::Key_Period:
        return 190;
    case Qt::Key_BracketLeft:
        return 219;
    case Qt::Key_BracketRight:
        return 221;
    default:
        return 0;
    }
}

// Sees every event of the application before it is delivered; key-downs
// meant for the main window or any of its children go to the window.
class MainWindowKeyFilter : public QObject
{
public:
    explicit MainWindowKeyFilter(CZivezoRidaraDlg* window) : QObject(window), m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (!widget || widget->window() != m_window)
                return false;
            if (event->type() == QEvent::ShortcutOverride) {
                // Claim the key so no shortcut fires; the key-down follows.
                event->accept();
                return true;
            }
            m_window->OnKeyDown(virtualKeyOf(static_cast<QKeyEvent*>(event)->key()));
            return true;
        }
        return false;
    }

private:
    CZivezoRidaraDlg* m_window;
};

} // namespace

void CZivezoRidaraDlg::installKeyHandling()
{
    auto* filter = new MainWindowKeyFilter(this);
    qApp->installEventFilter(filter);
}

void CZivezoRidaraDlg::OnKeyDown(int virtualKey)
{
    Log::debug("Press Button => %d", virtualKey);
    const KeyCommand command = KeyCommandFor(virtualKey);
    switch (command) {
    case KeyCommand::FullScreenToggle:
        if (m_viewMode == ViewMode::Normal)
            EnterFullScreen();
        else
            LeaveFullScreen();
        break;
    case KeyCommand::PlayOrPause:
        if (isPlayButtonShown())
            OnPlay();
        else
            OnPause();
        break;
    case KeyCommand::NextRecording:
        GoToNextRecording();
        break;
    case KeyCommand::PreviousRecording:
        GoToPreviousRecording();
        break;
    case KeyCommand::StepBack:
        Log::debug("Press Button => VK_LEFT");
        OnStepBackward();
        break;
    case KeyCommand::StepForward:
        Log::debug("Press Button => VK_RIGHT");
        OnStepForward();
        break;
    case KeyCommand::VolumeUp:
    case KeyCommand::VolumeDown: {
        Log::debug("Press Button => %s", command == KeyCommand::VolumeUp ? "VK_UP" : "VK_DOWN");
        CBitmapSlider* volume = slider(IDC_VOLUME);
        const int position = VolumeAfterKey(volume->GetPos(), command);
        volume->SetPos(position);
        // What the user hears follows the knob at once, as after a drag.
        OnSliderMoved(IDC_VOLUME, position);
        break;
    }
    case KeyCommand::Open:
        OnOpen();
        break;
    case KeyCommand::Settings:
        OnSetting();
        if (isPlayButtonShown())
            OnPlay();
        else
            OnPause();
        break;
    case KeyCommand::ExportClip:
        OnExportClip();
        break;
    case KeyCommand::CaptionedCapture:
        OnCaptionedCapture();
        break;
    case KeyCommand::TrackMenu:
        if (QTreeWidgetItem* item = m_listFilename->currentItem()) {
            const QRect at = m_listFilename->visualItemRect(item);
            ShowTrackMenu(m_listFilename->indexOfTopLevelItem(item),
                          m_listFilename->viewport()->mapToGlobal(at.bottomLeft()));
        }
        break;
    case KeyCommand::ViewerPrefs:
        OnViewerPrefs();
        break;
    case KeyCommand::PreviousMark:
    case KeyCommand::NextMark:
        JumpToEventMark(command == KeyCommand::NextMark);
        break;
    case KeyCommand::FrameBack:
    case KeyCommand::FrameForward:
        StepOneFrame(command == KeyCommand::FrameForward ? 1 : -1);
        break;
    case KeyCommand::TripSeekBar:
        ToggleTripSeekBar();
        break;
    case KeyCommand::SlowerSpeed:
    case KeyCommand::FasterSpeed:
    case KeyCommand::NormalSpeed:
        SetPlaySpeed(SpeedAfterKey(m_player->speed(), command));
        break;
    case KeyCommand::None:
        break;
    }
}
