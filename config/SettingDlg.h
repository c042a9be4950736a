#pragma once

// The recorder's settings dialog: edits SETTING/blackbox.cfg on the card
// through the configuration model, sets the recorder's clock from the
// computer, and formats the card while keeping that file.

#include "config/RecorderConfig.h"
#include "res/Language.h"
#include "res/StringTable.h"

#include <QDateTime>
#include <QDialog>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>

class CardFormatter;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QSlider;

// Everything the dialog takes from its surroundings, so that tests can give
// a fixed clock, answer the message boxes and format a pretend card.
struct SettingDlgEnvironment {
    Language language = Language::English;
    // Local time used for the clock lists.
    std::function<QDateTime()> now;
    // An OK message box; owner may be the dialog or its parent.
    std::function<void(QWidget* owner, const QString& caption, const QString& text)> inform;
    // A Yes/No question without icon; true for Yes.
    std::function<bool(QWidget* owner, const QString& caption, const QString& text)> askYesNo;
    // Called once the user has confirmed the format, before the card is
    // unmounted: whoever holds files open on the card lets go of them.
    std::function<void()> releaseCard;
    // Null: the desktop's disk service.
    CardFormatter* formatter = nullptr;
    // Where the configuration is kept while the card is formatted.
    std::string backupPath = "./blackbox.cfg";
    // Caption of the format result messages; empty: the application's name.
    QString appTitle;
};

class CSettingDlg : public QDialog
{
    Q_OBJECT
public:
    // configPath: the card's blackbox.cfg; driveEntry: the chosen drive entry
    // whose root is the card.
    CSettingDlg(QWidget* parent, std::string configPath, std::string driveEntry,
                SettingDlgEnvironment env = {});
    ~CSettingDlg() override;

    virtual void ReadRecorderConfig();
    // False (and nothing written) when the shares do not total 95 or the file
    // could not be replaced.
    virtual bool WriteRecorderConfig();

    // Save button: write and close, or explain and stay open.
    void onSave();
    // Format button: question, backup, format, folders, restore.
    void FormatCard();

    // Read by the opener once the dialog has closed: a format was attempted,
    // so the card's listing is stale.
    bool cardFormatted() const { return m_bCardFormatted; }
    // The drive entry after a format (the card may come back elsewhere).
    const std::string& driveEntry() const { return m_driveEntry; }
    const std::string& configPath() const { return m_configPath; }

    // The model as the controls show it now.
    RecorderConfig controlsToModel() const;

private:
    // The text in the dialog's language; the second form fills up to three
    // "%s".
    QString text(TextId id) const;
    QString text(TextId id, const QString& a, const QString& b = {}, const QString& c = {}) const;
    // The dialog is built group by group; each returns its box.
    void buildControls();
    QGroupBox* buildStorageGroup();
    QGroupBox* buildBatteryGroup();
    QGroupBox* buildClockGroup();
    QGroupBox* buildAudioGroup();
    QGroupBox* buildCameraGroup();
    QGroupBox* buildVersionGroup();
    QHBoxLayout* buildButtons();
    QLabel* makeLabel(int id, std::optional<TextId> textId, QWidget* parent) const;
    // Scale texts under or over a slider: at its ends (and its middle).
    QHBoxLayout* makeScale(QWidget* parent,
                           std::initializer_list<std::pair<int, TextId>> labels) const;
    QGroupBox* makeGroup(int id, TextId textId);
    void applyModel(const RecorderConfig& config);
    void updateEnabled();
    void inform(QWidget* owner, const QString& caption, const QString& body) const;
    bool askYesNo(const QString& caption, const QString& body) const;

    std::string m_configPath;
    std::string m_driveEntry;
    bool m_bCardFormatted = false;
    int m_clockYear = kFirstRecorderYear; // sizes the year list
    SettingDlgEnvironment m_env;
    std::unique_ptr<CardFormatter> m_ownFormatter;

    QComboBox* m_drivingList = nullptr;
    QComboBox* m_parkingList = nullptr;
    QComboBox* m_eventList = nullptr;
    QComboBox* m_userList = nullptr;
    QCheckBox* m_lowVoltageCheck = nullptr;
    QComboBox* m_voltageList = nullptr;
    QCheckBox* m_timeCheck = nullptr;
    QComboBox* m_timeLists[6] = {};
    QCheckBox* m_micCheck = nullptr;
    QSlider* m_micSlider = nullptr;
    QCheckBox* m_speakerCheck = nullptr;
    QSlider* m_speakerSlider = nullptr;
    QSlider* m_gsensorSlider = nullptr;
    QSlider* m_motionSlider = nullptr;
    QSlider* m_brightnessSlider = nullptr;
    QSlider* m_contrastSlider = nullptr;
    QLabel* m_versionLabel = nullptr;
    QLabel* m_modelLabel = nullptr;
    QLabel* m_firmwareLabel = nullptr;
};
