#pragma once

#include <QLabel>

#include <functional>

// A label or picture that reports a click: the left button pressed and
// released over it. Other buttons and drags that end outside do nothing.
class ClickableLabel final : public QLabel {
public:
    explicit ClickableLabel(QWidget* parent = nullptr);

    void setClickHandler(std::function<void()> handler);
    // Runs the click handler as a mouse click would, unless the label (or its
    // window) is disabled; for assistive technology's press action.
    void click();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_handler;
    bool m_pressed = false;
};
