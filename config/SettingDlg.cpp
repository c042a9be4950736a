/*
 * Qt dialog that shows the recorder's configuration file as lists, check boxes and sliders and
 * writes it back through the RecorderConfig functions. The constructor reads the clock once,
 * builds the controls, fills them from the file with applyModel and then points the time lists at
 * the clock time; saving goes back through controlsToModel and closes the dialog only when the
 * write succeeds. FormatCard backs up the configuration, formats the card through the injected
 * formatter or a UDisks2 one made on first need, recreates the card's folders and restores the
 * file at a possibly new mount point. Callbacks in m_env, when set, replace the clock and the
 * message boxes.
 */
#include "config/SettingDlg.h"

#include "config/CardFormatter.h"
#include "config/ConfigBackup.h"
#include "library/CardLayout.h"
#include "media/Log.h"
#include "res/Version.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <ctime>
#include <optional>

namespace
{

QCheckBox* makeCheck(int id, QWidget* parent)
{
    auto* c = new QCheckBox(parent);
    // Each control gets the object name "ctl" followed by its id, for example ctl1158, so it can
    // be found by name with findChild.
    c->setObjectName(QStringLiteral("ctl%1").arg(id));
    return c;
}

QComboBox* makeList(QWidget* parent, int id, const std::vector<std::string>& entries)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QStringLiteral("ctl%1").arg(id));
    // Not editable, so only list entries can be chosen; entries are added in order, which keeps
    // the combo index equal to the model's list index.
    list->setEditable(false);
    for (const std::string& e : entries)
        list->addItem(QString::fromStdString(e));
    // A new list starts on its first entry; applyModel and the constructor select the real values
    // later.
    list->setCurrentIndex(0);
    return list;
}

QSlider* makeSlider(QWidget* parent, int id, const SliderState& range)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(QStringLiteral("ctl%1").arg(id));
    // The range comes from the model's SliderState, so setPosition in controlsToModel never has to
    // clamp a slider value.
    slider->setRange(range.minimum, range.maximum);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(1);
    slider->setSingleStep(1);
    // Single and page steps of 1 make each key press or click on the track move exactly one
    // position.
    slider->setPageStep(1);
    slider->setMinimumWidth(220);
    return slider;
}

int selection(const QComboBox* list)
{
    // QComboBox reports -1 for no selection, the same value as kNoSelection.
    return list->currentIndex();
}

void select(QComboBox* list, int index)
{
    // An index outside the list, kNoSelection included, clears the selection instead of leaving
    // the previous one shown.
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

std::tm toTm(const QDateTime& when)
{
    // Fields follow std::tm's rules: years since 1900 and months from 0; the fields not set here
    // stay 0, and SetTimeFromClock reads only year to second.
    std::tm tm{};
    const QDate d = when.date();
    const QTime t = when.time();
    tm.tm_year = d.year() - 1900;
    tm.tm_mon = d.month() - 1;
    tm.tm_mday = d.day();
    tm.tm_hour = t.hour();
    tm.tm_min = t.minute();
    tm.tm_sec = t.second();
    return tm;
}

} // namespace

CSettingDlg::CSettingDlg(QWidget* parent, std::string configPath, std::string driveEntry,
                         SettingDlgEnvironment env)
    : QDialog(parent), m_configPath(std::move(configPath)), m_driveEntry(std::move(driveEntry)),
      m_env(std::move(env))
{
    setObjectName(QStringLiteral("CSettingDlg"));
    setWindowTitle(text(TextId::SettingsTitle));
    // The clock is read once: it sizes the year list and selects the time.
    const std::tm now = toTm(m_env.now ? m_env.now() : QDateTime::currentDateTime());
    // Set before buildControls, which sizes the year list from it; the same year later gives
    // controlsToModel the list the year combo shows.
    m_clockYear = now.tm_year + 1900;
    buildControls();

    // Runs after buildControls because applyModel writes into the controls.
    ReadRecorderConfig();

    // Clock lists from the computer's time.
    RecorderConfig clock = controlsToModel();
    SetTimeFromClock(clock, now);
    select(m_timeLists[0], clock.year);
    select(m_timeLists[1], clock.month);
    select(m_timeLists[2], clock.day);
    select(m_timeLists[3], clock.hour);
    select(m_timeLists[4], clock.minute);
    select(m_timeLists[5], clock.second);
    // The time box starts cleared on each opening, so no time is written unless it is checked;
    // updateEnabled follows because setChecked emits no toggled signal when the state does not
    // change.
    m_timeCheck->setChecked(false);
    updateEnabled();

    // The viewer's own version, not read from the file.
    m_versionLabel->setText(QString::fromLatin1(TrailviewVersion()));
}

CSettingDlg::~CSettingDlg() = default;

QString CSettingDlg::text(TextId id) const
{
    // The resource text for id in the language chosen in m_env.
    return QString::fromStdString(FormatResourceString(m_env.language, id));
}

QString CSettingDlg::text(TextId id, const QString& a, const QString& b, const QString& c) const
{
    // The UTF-8 copies are held in named QByteArrays so that the pointers handed to
    // FormatResourceString stay valid for the whole call.
    const QByteArray ua = a.toUtf8(), ub = b.toUtf8(), uc = c.toUtf8();
    return QString::fromStdString(
        FormatResourceString(m_env.language, id, ua.constData(), ub.constData(), uc.constData()));
}

void CSettingDlg::buildControls()
{
    // The groups are built first so all member controls exist before the layout and the signal
    // connections below use them.
    QGroupBox* storage = buildStorageGroup();
    QGroupBox* battery = buildBatteryGroup();
    QGroupBox* rtc = buildClockGroup();
    QGroupBox* audio = buildAudioGroup();
    QGroupBox* camera = buildCameraGroup();
    QGroupBox* version = buildVersionGroup();
    QHBoxLayout* buttons = buildButtons();

    auto* left = new QVBoxLayout;
    left->addWidget(storage);
    left->addWidget(battery);
    left->addWidget(rtc);
    left->addWidget(version);
    auto* right = new QVBoxLayout;
    right->addWidget(audio);
    right->addWidget(camera);
    right->addStretch(1);
    right->addLayout(buttons);
    auto* top = new QHBoxLayout(this);
    top->addLayout(left);
    top->addLayout(right);

    // Connected after every group exists, because updateEnabled reads and enables controls from
    // several groups.
    for (QCheckBox* c : {m_lowVoltageCheck, m_timeCheck, m_micCheck, m_speakerCheck})
        connect(c, &QCheckBox::toggled, this, [this] { updateEnabled(); });
}

QLabel* CSettingDlg::makeLabel(int id, std::optional<TextId> textId, QWidget* parent) const
{
    // Without a text id the label starts empty and is filled later, as the version labels are.
    auto* l = new QLabel(textId ? text(*textId) : QString(), parent);
    l->setObjectName(QStringLiteral("ctl%1").arg(id));
    return l;
}

QHBoxLayout* CSettingDlg::makeScale(QWidget* parent,
                                    std::initializer_list<std::pair<int, TextId>> labels) const
{
    // Stretches go only between labels, so the first and last labels sit at the two ends and a
    // third lands in the middle.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    bool first = true;
    for (const auto& [id, textId] : labels) {
        if (!first)
            row->addStretch(1);
        row->addWidget(makeLabel(id, textId, parent));
        first = false;
    }
    return row;
}

QGroupBox* CSettingDlg::makeGroup(int id, TextId textId)
{
    // Parented to the dialog, which owns and deletes the group with its children.
    auto* g = new QGroupBox(text(textId), this);
    g->setObjectName(QStringLiteral("ctl%1").arg(id));
    return g;
}

QGroupBox* CSettingDlg::buildStorageGroup()
{
    // Storage shares.
    QGroupBox* storage = makeGroup(1200, TextId::StorageGroup);
    // Two columns: label and list per share, then a notice spanning both columns in the row after
    // the last share.
    auto* storageGrid = new QGridLayout(storage);
    m_drivingList = makeList(storage, 1173, ShareEntries());
    m_parkingList = makeList(storage, 1174, ShareEntries());
    m_eventList = makeList(storage, 1176, ShareEntries());
    m_userList = makeList(storage, 1178, ShareEntries());
    const struct {
        int labelId;
        TextId textId;
        QComboBox* list;
    } shares[] = {{1201, TextId::DrivingShare, m_drivingList},
                  {1202, TextId::ParkingShare, m_parkingList},
                  {1203, TextId::EventShare, m_eventList},
                  {1204, TextId::UserShare, m_userList}};
    int row = 0;
    for (const auto& s : shares) {
        storageGrid->addWidget(makeLabel(s.labelId, s.textId, storage), row, 0);
        storageGrid->addWidget(s.list, row++, 1);
    }
    storageGrid->addWidget(makeLabel(1167, TextId::SharesNotice, storage), row, 0, 1, 2);
    return storage;
}

QGroupBox* CSettingDlg::buildBatteryGroup()
{
    // Low-voltage cut-off.
    QGroupBox* battery = makeGroup(1205, TextId::BatteryGroup);
    // One row: label, the check box, then the voltage list taking the spare width.
    auto* batteryRow = new QHBoxLayout(battery);
    batteryRow->addWidget(makeLabel(1206, TextId::VoltageLabel, battery));
    m_lowVoltageCheck = makeCheck(1158, battery);
    batteryRow->addWidget(m_lowVoltageCheck);
    m_voltageList = makeList(battery, 1177, VoltageEntries());
    batteryRow->addWidget(m_voltageList, 1);
    return battery;
}

QGroupBox* CSettingDlg::buildClockGroup()
{
    // Clock.
    QGroupBox* rtc = makeGroup(1208, TextId::ClockGroup);
    auto* rtcGrid = new QGridLayout(rtc);
    rtcGrid->addWidget(makeLabel(1210, TextId::ClockFromComputer, rtc), 0, 0);
    m_timeCheck = makeCheck(1162, rtc);
    rtcGrid->addWidget(m_timeCheck, 0, 1);
    // A local copy is enough: makeList copies the texts into the combo box.
    const std::vector<std::string> years = YearEntries(m_clockYear);
    const std::vector<std::string>* timeEntries[6] = {
        &years, &MonthEntries(), &DayEntries(), &HourEntries(), &MinuteEntries(), &MinuteEntries()};
    auto* timeRow = new QHBoxLayout;
    for (int i = 0; i < 6; ++i) {
        // The lists get ids 1180 to 1185 in the order year, month, day, hour, minute, second, and
        // m_timeLists keeps that order, which the constructor and controlsToModel rely on.
        m_timeLists[i] = makeList(rtc, 1180 + i, *timeEntries[i]);
        timeRow->addWidget(m_timeLists[i]);
    }
    rtcGrid->addLayout(timeRow, 1, 0, 1, 3);
    QLabel* safeLabel = makeLabel(1164, TextId::SafeDriving, rtc);
    QCheckBox* safeCheck = makeCheck(1165, rtc);
    // These two controls are hidden and bound to no model field.
    safeLabel->hide();
    safeCheck->hide();
    rtcGrid->addWidget(safeLabel, 2, 0);
    rtcGrid->addWidget(safeCheck, 2, 1);
    return rtc;
}

QGroupBox* CSettingDlg::buildAudioGroup()
{
    // Sliders span the model's ranges.
    const RecorderConfig ranges;
    // Sound and sensors.
    QGroupBox* audio = makeGroup(1166, TextId::AudioSensorGroup);
    auto* audioGrid = new QGridLayout(audio);
    // Scale labels sit in the slider column above the sliders they describe: minimum and maximum
    // for the volumes, insensitive and sensitive for the sensors.
    audioGrid->addLayout(
        makeScale(audio, {{1220, TextId::ScaleMinimum}, {1221, TextId::ScaleMaximum}}), 0, 2);
    audioGrid->addWidget(makeLabel(1216, TextId::Microphone, audio), 1, 0);
    m_micCheck = makeCheck(1154, audio);
    audioGrid->addWidget(m_micCheck, 1, 1);
    m_micSlider = makeSlider(audio, 1170, ranges.micVolume);
    audioGrid->addWidget(m_micSlider, 1, 2);
    audioGrid->addWidget(makeLabel(1217, TextId::Speaker, audio), 2, 0);
    m_speakerCheck = makeCheck(1156, audio);
    audioGrid->addWidget(m_speakerCheck, 2, 1);
    m_speakerSlider = makeSlider(audio, 1172, ranges.speakerVolume);
    audioGrid->addWidget(m_speakerSlider, 2, 2);
    audioGrid->addLayout(makeScale(audio, {{1222, TextId::Insensitive}, {1223, TextId::Sensitive}}),
                         3, 2);
    audioGrid->addWidget(makeLabel(1218, TextId::GSensor, audio), 4, 0);
    m_gsensorSlider = makeSlider(audio, 1186, ranges.gsensorLevel);
    audioGrid->addWidget(m_gsensorSlider, 4, 2);
    audioGrid->addWidget(makeLabel(1219, TextId::Motion, audio), 5, 0);
    m_motionSlider = makeSlider(audio, 1171, ranges.motionLevel);
    audioGrid->addWidget(m_motionSlider, 5, 2);
    return audio;
}

QGroupBox* CSettingDlg::buildCameraGroup()
{
    // Sliders span the model's ranges.
    const RecorderConfig ranges;
    // Picture.
    QGroupBox* camera = makeGroup(1224, TextId::CameraGroup);
    auto* cameraGrid = new QGridLayout(camera);
    cameraGrid->addWidget(makeLabel(1225, TextId::Brightness, camera), 0, 0);
    m_brightnessSlider = makeSlider(camera, 1112, ranges.brightness);
    cameraGrid->addWidget(m_brightnessSlider, 0, 1);
    // Three scale labels per picture slider, spread to the ends and the middle by makeScale.
    cameraGrid->addLayout(makeScale(camera, {{1227, TextId::ScaleDark},
                                             {1228, TextId::ScaleTuned},
                                             {1229, TextId::ScaleBright}}),
                          1, 1);
    cameraGrid->addWidget(makeLabel(1226, TextId::Contrast, camera), 2, 0);
    m_contrastSlider = makeSlider(camera, 1191, ranges.contrast);
    cameraGrid->addWidget(m_contrastSlider, 2, 1);
    cameraGrid->addLayout(makeScale(camera, {{1230, TextId::ScaleBlur},
                                             {1231, TextId::ScaleTuned},
                                             {1192, TextId::ScaleSharp}}),
                          3, 1);
    return camera;
}

QGroupBox* CSettingDlg::buildVersionGroup()
{
    // Versions.
    QGroupBox* version = makeGroup(1212, TextId::VersionGroup);
    auto* versionGrid = new QGridLayout(version);
    versionGrid->addWidget(makeLabel(1213, TextId::ViewerVersionLabel, version), 0, 0);
    // The three value labels start empty; the constructor sets the viewer version and applyModel
    // the model and firmware texts.
    m_versionLabel = makeLabel(1168, std::nullopt, version);
    versionGrid->addWidget(m_versionLabel, 0, 1);
    versionGrid->addWidget(makeLabel(1214, TextId::ModelLabel, version), 1, 0);
    m_modelLabel = makeLabel(1188, std::nullopt, version);
    versionGrid->addWidget(m_modelLabel, 1, 1);
    versionGrid->addWidget(makeLabel(1215, TextId::FirmwareLabel, version), 2, 0);
    m_firmwareLabel = makeLabel(1169, std::nullopt, version);
    versionGrid->addWidget(m_firmwareLabel, 2, 1);
    return version;
}

QHBoxLayout* CSettingDlg::buildButtons()
{
    auto* save = new QPushButton(text(TextId::Save), this);
    save->setObjectName(QStringLiteral("ctl1163"));
    // autoDefault is off, so neither button becomes the default when it gets focus.
    save->setAutoDefault(false);
    auto* format = new QPushButton(text(TextId::FormatCard), this);
    format->setObjectName(QStringLiteral("ctl1235"));
    format->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(format);
    buttons->addWidget(save);
    connect(save, &QPushButton::clicked, this, &CSettingDlg::onSave);
    // Save writes and closes; Format runs the card format with its own questions and messages.
    connect(format, &QPushButton::clicked, this, &CSettingDlg::FormatCard);
    return buttons;
}

void CSettingDlg::updateEnabled()
{
    // Disabled controls keep their values and controlsToModel still reads them;
    // WriteRecorderConfig writes the voltage and time only when their boxes are checked, but the
    // volumes always.
    m_voltageList->setEnabled(m_lowVoltageCheck->isChecked());
    for (QComboBox* list : m_timeLists)
        list->setEnabled(m_timeCheck->isChecked());
    m_micSlider->setEnabled(m_micCheck->isChecked());
    m_speakerSlider->setEnabled(m_speakerCheck->isChecked());
}

void CSettingDlg::applyModel(const RecorderConfig& c)
{
    // The time lists and time box are left alone; the constructor sets them from the clock.
    select(m_drivingList, c.drivingShare);
    select(m_parkingList, c.parkingShare);
    select(m_eventList, c.eventShare);
    select(m_userList, c.userShare);
    m_lowVoltageCheck->setChecked(c.lowVoltageChecked);
    select(m_voltageList, c.voltage);
    m_speakerSlider->setValue(c.speakerVolume.position);
    m_micSlider->setValue(c.micVolume.position);
    m_micCheck->setChecked(c.micChecked);
    m_speakerCheck->setChecked(c.speakerChecked);
    m_motionSlider->setValue(c.motionLevel.position);
    m_gsensorSlider->setValue(c.gsensorLevel.position);
    m_brightnessSlider->setValue(c.brightness.position);
    m_contrastSlider->setValue(c.contrast.position);
    m_firmwareLabel->setText(QString::fromStdString(c.firmwareText));
    m_modelLabel->setText(QString::fromStdString(c.modelText));
    // Called explicitly because setChecked does not emit toggled when a box already has the state
    // being set.
    updateEnabled();
}

RecorderConfig CSettingDlg::controlsToModel() const
{
    RecorderConfig c;
    c.drivingShare = selection(m_drivingList);
    c.parkingShare = selection(m_parkingList);
    c.eventShare = selection(m_eventList);
    c.userShare = selection(m_userList);
    c.lowVoltageChecked = m_lowVoltageCheck->isChecked();
    c.voltage = selection(m_voltageList);
    c.micChecked = m_micCheck->isChecked();
    // setPosition clamps, though with sliders built from the same ranges the value is already
    // inside them.
    c.micVolume.setPosition(m_micSlider->value());
    c.speakerChecked = m_speakerCheck->isChecked();
    c.speakerVolume.setPosition(m_speakerSlider->value());
    c.gsensorLevel.setPosition(m_gsensorSlider->value());
    c.motionLevel.setPosition(m_motionSlider->value());
    c.brightness.setPosition(m_brightnessSlider->value());
    c.contrast.setPosition(m_contrastSlider->value());
    c.firmwareText = m_firmwareLabel->text().toStdString();
    c.modelText = m_modelLabel->text().toStdString();
    c.timeChecked = m_timeCheck->isChecked();
    // The dialog's year, so config.year indexes the same YearEntries list the year combo was built
    // from.
    c.clockYear = m_clockYear;
    c.year = selection(m_timeLists[0]);
    c.month = selection(m_timeLists[1]);
    c.day = selection(m_timeLists[2]);
    c.hour = selection(m_timeLists[3]);
    c.minute = selection(m_timeLists[4]);
    c.second = selection(m_timeLists[5]);
    return c;
}

void CSettingDlg::ReadRecorderConfig()
{
    RecorderConfig config;
    std::string error;
    // The leading :: calls the file-level function, not this member; a failed read is only logged
    // and the controls show the values of an empty file.
    if (!::ReadRecorderConfig(m_configPath, config, &error))
        Log::warning("cannot read the recorder configuration: %s", error.c_str());
    applyModel(config);
}

bool CSettingDlg::WriteRecorderConfig()
{
    std::string error;
    // Reads the controls and writes in one step; the dialog stays open on any failure.
    switch (::WriteRecorderConfig(m_configPath, controlsToModel(), &error)) {
    case ConfigWriteResult::Written:
        return true;
    case ConfigWriteResult::SharesNot95:
        // The share total failed: nothing was read or written.
        inform(this, text(TextId::ConfigError), text(TextId::SharesNot95));
        return false;
    case ConfigWriteResult::FileError:
        // The message carries the path and the reason from the load or save.
        inform(this, text(TextId::ConfigError),
               text(TextId::ConfigWriteFailed, QString::fromStdString(m_configPath),
                    QString::fromStdString(error)));
        return false;
    }
    // Reached only for a value outside the enum's three cases.
    return false;
}

void CSettingDlg::onSave()
{
    // The dialog closes only after a successful write.
    if (WriteRecorderConfig())
        accept();
}

void CSettingDlg::FormatCard()
{
    // First confirmation; declining changes nothing.
    if (!askYesNo(text(TextId::FormatCard), text(TextId::FormatQuestion)))
        return;

    const QString title =
        m_env.appTitle.isEmpty() ? QGuiApplication::applicationDisplayName() : m_env.appTitle;
    // Messages are owned by the parent window when there is one.
    QWidget* owner = parentWidget() ? parentWidget() : this;

    // Without a copy of the configuration there is nothing to put back: the
    // card stays as it is.
    ConfigBackup backup;
    std::string error;
    const std::string root = CardRootOfEntry(m_driveEntry);
    // Without a card root or a copy of the configuration the format does not start; the message
    // names the reason.
    if (root.empty() || !backup.backUp(m_configPath, m_env.backupPath, &error)) {
        inform(owner, title,
               text(TextId::FormatNoBackup,
                    QString::fromStdString(root.empty() ? "no card chosen" : error)));
        return;
    }

    // Set once the backup exists, whether the format below succeeds, fails or is cancelled.
    m_bCardFormatted = true;
    CardVolume volume;
    QString why;
    QString newRoot;
    bool formatted = false;
    // The disk service is only asked when a format is really wanted.
    if (!m_env.formatter) {
        // Kept in m_ownFormatter so the formatter that m_env.formatter points to lives as long as
        // the dialog.
        m_ownFormatter = std::make_unique<UDisks2CardFormatter>();
        m_env.formatter = m_ownFormatter.get();
    }
    // When the volume is not found, why already holds the reason and formatted stays false.
    if (!m_env.formatter->findVolume(QString::fromStdString(root), volume, &why)) {
        // nothing to format
    } else if (!askYesNo(text(TextId::FormatCard),
                         text(TextId::FormatConfirm, volume.device,
                              formatVolumeSize(volume.sizeBytes), volume.label))) {
        // A second confirmation names the device, size and label; declining is logged as
        // "cancelled".
        why = QStringLiteral("cancelled");
    } else {
        if (m_env.releaseCard)
            m_env.releaseCard();
        formatted = m_env.formatter->format(volume, newRoot, &why);
    }
    if (!formatted) {
        Log::warning("SD card format failed: %s", why.toLocal8Bit().constData());
        inform(owner, title, text(TextId::FormatFailed));
        return;
    }

    // The card may come back at another mount point.
    const std::string cardRoot = newRoot.toStdString();
    // Later saves and formats use the card's new mount point and configuration path.
    m_driveEntry = DriveEntryOfRoot(cardRoot);
    m_configPath = ConfigFilePath(cardRoot);
    // Folders are created before the restore, which writes into one of them; either failure is
    // reported with its reason.
    if (!CreateCardFolders(cardRoot, &error) || !backup.restoreTo(m_configPath, &error)) {
        inform(owner, title, text(TextId::FormatNoRestore, QString::fromStdString(error)));
        return;
    }
    inform(owner, title, text(TextId::FormatDone));
}

void CSettingDlg::inform(QWidget* owner, const QString& caption, const QString& body) const
{
    // When set, the callback takes the message instead of a modal box.
    if (m_env.inform) {
        m_env.inform(owner, caption, body);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, caption, body, QMessageBox::Ok, owner);
    box.exec();
}

bool CSettingDlg::askYesNo(const QString& caption, const QString& body) const
{
    if (m_env.askYesNo)
        return m_env.askYesNo(const_cast<CSettingDlg*>(this), caption, body);
    QMessageBox box(QMessageBox::NoIcon, caption, body, QMessageBox::Yes | QMessageBox::No,
                    const_cast<CSettingDlg*>(this));
    // No is the default button, so pressing Enter declines.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}
