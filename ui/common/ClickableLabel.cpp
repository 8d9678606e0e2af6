// The clickable label: what counts as a click, and how assistive technology sees it.
#include "ui/common/ClickableLabel.h"

#include <QAccessibleWidget>
#include <QMouseEvent>

namespace {

// A clickable label as a screen reader should see it: a button or a link that
// can be pressed, instead of a static text or picture.
class ClickableAccessible final : public QAccessibleWidget {
public:
    explicit ClickableAccessible(ClickableLabel* label) : QAccessibleWidget(label, label->accessibleRole()) {}

    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& actionName) override
    {
        if (actionName == pressAction())
            static_cast<ClickableLabel*>(widget())->click();
        else
            QAccessibleWidget::doAction(actionName);
    }
};

QAccessibleInterface* clickableFactory(const QString& className, QObject* object)
{
    if (className != QLatin1String(ClickableLabel::staticMetaObject.className()))
        return nullptr;
    auto* label = qobject_cast<ClickableLabel*>(object);
    // Without a role Qt's own label interface serves, as for any label.
    if (!label || !label->hasAccessibleRole())
        return nullptr;
    return new ClickableAccessible(label);
}

} // namespace

ClickableLabel::ClickableLabel(QWidget* parent) : QLabel(parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(clickableFactory);
        return true;
    }();
    (void)installed;
}

void ClickableLabel::setAccessibleRole(QAccessible::Role role)
{
    m_role = role;
    m_hasRole = true;
    // Setting the text may already have made Qt build and keep a plain label
    // interface; drop it so the next query asks the factory. Nothing outside
    // the program holds it yet, as the window is still being built.
    if (QAccessibleInterface* cached = QAccessible::queryAccessibleInterface(this);
        cached && cached->role() != role)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(cached));
}

void ClickableLabel::click()
{
    if (isEnabled())
        emit clicked();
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
        if (rect().contains(event->position().toPoint()))
            emit clicked();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}
