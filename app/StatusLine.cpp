/*
 * Builds one row holding a hidden offer button and a label that takes the remaining width.
 * showMessage resets the line to plain text and starts or stops the single-shot expiry timer.
 * showOffer calls it with no timeout and then shows the button with its stored action. takeOffer
 * moves the action out, clears the line and then runs it.
 */
#include "app/StatusLine.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

StatusLine::StatusLine(QWidget* parent) : QWidget(parent)
{
    m_text = new QLabel(this);
    m_text->setTextFormat(Qt::PlainText);
    QFont font = m_text->font();
    font.setPixelSize(11);
    m_text->setFont(font);
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, QColor(230, 230, 230));
    m_text->setPalette(palette);
    // A long path is cut at the line's end rather than growing the window.
    m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    m_button = new QPushButton(this);
    m_button->setFont(font);
    m_button->setFocusPolicy(Qt::NoFocus);
    // Flat, in the list's selection blue, to sit on the dark title bar.
    m_button->setStyleSheet("QPushButton { color: #f0f0f0; background: #2f7fc1; border: none;"
                            " border-radius: 3px; padding: 1px 12px; }"
                            "QPushButton:pressed { background: #1f5f93; }");
    // Stays hidden until showOffer; withdrawOffer checks this visibility to tell an offer from a
    // plain message.
    m_button->hide();
    connect(m_button, &QPushButton::clicked, this, &StatusLine::takeOffer);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_button);
    layout->addWidget(m_text, 1);

    m_expiry.setSingleShot(true);
    connect(&m_expiry, &QTimer::timeout, this, &StatusLine::clearMessage);
}

void StatusLine::showMessage(const QString& text, int timeoutMs)
{
    // Every message drops any pending action and hides the button, so a plain message never
    // carries an old offer.
    m_action = nullptr;
    m_button->hide();
    // Applies the layout change now, so the label regains the width the button gave up.
    layout()->activate();
    m_text->setText(text);
    m_text->setToolTip(text);
    if (timeoutMs > 0)
        m_expiry.start(timeoutMs);
    else
        m_expiry.stop();
}

void StatusLine::showOffer(const QString& text, const QString& buttonText,
                           std::function<void()> action)
{
    // A timeout of 0 stops the expiry timer.
    showMessage(text, 0);
    m_action = std::move(action);
    m_button->setText(buttonText);
    m_button->show();
    layout()->activate();
}

void StatusLine::clearMessage()
{
    showMessage(QString(), 0);
}

void StatusLine::withdrawOffer()
{
    // Visibility is checked against this widget, so this works even while the status line itself
    // is hidden.
    if (m_button->isVisibleTo(this))
        clearMessage();
}

QString StatusLine::message() const
{
    return m_text->text();
}

void StatusLine::takeOffer()
{
    // The action may replace the line; it must not find its own offer there.
    std::function<void()> action = std::move(m_action);
    clearMessage();
    if (action)
        action();
}
