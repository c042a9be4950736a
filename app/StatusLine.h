#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

// The main window's one-line message area. A message stays until another
// replaces it or its time runs out; an offer carries one button for the one
// thing it offers (an inserted card: Open), so taking it is a single click.
class StatusLine : public QWidget
{
    Q_OBJECT
public:
    // Long enough to read a line and look back at it once.
    static constexpr int kShownMs = 10000;

    explicit StatusLine(QWidget* parent = nullptr);

    // Shows text alone for timeoutMs (0: until replaced or cleared).
    void showMessage(const QString& text, int timeoutMs = kShownMs);
    // Shows text with a button; a click clears the line, then runs action.
    // The offer stays until it is taken, replaced or cleared.
    void showOffer(const QString& text, const QString& buttonText, std::function<void()> action);
    void clearMessage();
    // Clears the line if it shows an offer (one no longer meant).
    void withdrawOffer();

    QString message() const;
    // The offer's button; hidden while no offer is shown.
    QPushButton* offerButton() const { return m_button; }

private:
    void takeOffer();

    QLabel* m_text = nullptr;
    QPushButton* m_button = nullptr;
    std::function<void()> m_action;
    QTimer m_expiry;
};
