#pragma once

#include "config/ViewerPrefs.h"
#include "res/Language.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QSpinBox;

// The viewer's own display choices (speed unit, clock for GPS time, event
// threshold, trip seek bar), as opposed to the recorder's settings on the card.
class ViewerPrefsDlg : public QDialog
{
    Q_OBJECT
public:
    ViewerPrefsDlg(QWidget* parent, Language language, const ViewerPrefs& prefs);

    // The choices as they stand in the dialog.
    ViewerPrefs prefs() const;

    QComboBox* unitBox() const { return m_unit; }
    QComboBox* zoneBox() const { return m_zone; }
    QSpinBox* thresholdBox() const { return m_threshold; }
    QCheckBox* tripBarBox() const { return m_tripBar; }

private:
    ViewerPrefs m_base; // keys the dialog does not show stay as they were
    QComboBox* m_unit = nullptr;
    QComboBox* m_zone = nullptr;
    QSpinBox* m_threshold = nullptr;
    QCheckBox* m_tripBar = nullptr;
};
