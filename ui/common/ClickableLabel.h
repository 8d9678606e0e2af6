// The label that pictures and links are made of, clickable and announced as a button or link.
#pragma once

#include <QAccessible>
#include <QLabel>

// A label or picture that reports a click: the left button pressed and
// released over it. Other buttons and drags that end outside do nothing.
class ClickableLabel final : public QLabel {
    Q_OBJECT

public:
    explicit ClickableLabel(QWidget* parent = nullptr);

    // A label that does something when clicked is announced to assistive
    // technology as a button or a link that can be pressed; one without a
    // role stays a plain text or picture.
    void setAccessibleRole(QAccessible::Role role);
    QAccessible::Role accessibleRole() const { return m_role; }
    bool hasAccessibleRole() const { return m_hasRole; }

    // Clicks as the mouse would, unless the label (or its window) is
    // disabled; assistive technology's press action comes here.
    void click();

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QAccessible::Role m_role = QAccessible::NoRole;
    bool m_hasRole = false;
    bool m_pressed = false;
};
