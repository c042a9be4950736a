/*
 * A dialog for four viewer preferences: the constructor fills one editor per preference from the
 * given ViewerPrefs and keeps the whole struct, and prefs() writes the editors' current values
 * back over that copy.
 */
#include "app/ViewerPrefsDlg.h"

#include "res/StringTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>

namespace
{
QString text(Language language, TextId id)
{
    return QString::fromStdString(FormatResourceString(language, id));
}
} // namespace

ViewerPrefsDlg::ViewerPrefsDlg(QWidget* parent, Language language, const ViewerPrefs& prefs)
    : QDialog(parent), m_base(prefs)
{
    setWindowTitle(text(language, TextId::ViewerPrefsTitle));
    m_unit = new QComboBox(this);
    m_unit->addItem("km/h");
    m_unit->addItem("mph");
    // Combo index 1 is mph and index 0 km/h; prefs() maps the indexes back the same way.
    m_unit->setCurrentIndex(prefs.speedUnit == SpeedUnit::Mph ? 1 : 0);
    m_zone = new QComboBox(this);
    m_zone->addItem(text(language, TextId::ClockSystemZone));
    m_zone->addItem(text(language, TextId::ClockCameraZone));
    // Index 1 is the camera's clock and 0 the system's; any ClockZone other than Camera also shows
    // as 0.
    m_zone->setCurrentIndex(prefs.clockZone == ClockZone::Camera ? 1 : 0);
    m_threshold = new QSpinBox(this);
    // The range is set before the value, so a stored count outside 1 to 255 is clamped by the spin
    // box rather than kept.
    m_threshold->setRange(1, 255);
    m_threshold->setValue(prefs.eventThresholdCounts);
    m_tripBar = new QCheckBox(text(language, TextId::TripSeekBarLabel), this);
    m_tripBar->setChecked(prefs.tripSeekBar);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Ok and Cancel end the dialog through accept and reject; nothing is read back until the
    // caller asks prefs().
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QFormLayout(this);
    layout->addRow(text(language, TextId::SpeedUnitLabel), m_unit);
    layout->addRow(text(language, TextId::ClockLabel), m_zone);
    layout->addRow(text(language, TextId::EventThresholdLabel), m_threshold);
    layout->addRow(m_tripBar);
    layout->addRow(buttons);
}

ViewerPrefs ViewerPrefsDlg::prefs() const
{
    ViewerPrefs p = m_base;
    p.speedUnit = m_unit->currentIndex() == 1 ? SpeedUnit::Mph : SpeedUnit::Kmh;
    p.clockZone = m_zone->currentIndex() == 1 ? ClockZone::Camera : ClockZone::System;
    p.eventThresholdCounts = m_threshold->value();
    p.tripSeekBar = m_tripBar->isChecked();
    return p;
}
