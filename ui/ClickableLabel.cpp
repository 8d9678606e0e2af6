/*
 * A left press arms the label and the matching release runs the stored handler, which click()
 * reaches without the mouse.
 */
#include "ClickableLabel.h"

#include <QMouseEvent>

ClickableLabel::ClickableLabel(QWidget* parent) : QLabel(parent) {}

void ClickableLabel::setClickHandler(std::function<void()> handler) { m_handler = std::move(handler); }

void ClickableLabel::click()
{
    if (isEnabled() && m_handler)
        m_handler();
}

void ClickableLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        event->accept();
        // Qt sends the release here even after a drag off the label, so position decides: at width
        // 80, x = 80 is outside.
        if (rect().contains(event->position().toPoint()) && m_handler)
            m_handler();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}
