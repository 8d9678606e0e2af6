// Keeping input methods out of the boxes that take keys as typed.
#include "ui/desktop/InputMethod.h"

#include <QEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodQueryEvent>
#include <QWidget>

namespace {

// Answers the input method's question whether the box takes its input with no, on every
// asking. Clearing the box's input-method attribute alone was not enough with ibus: an edit
// box sets the attribute again whenever it changes its mode, while the platform's input
// context goes by what the focused box answers.
class KeysAsTyped final : public QObject {
public:
    explicit KeysAsTyped(QWidget* box) : QObject(box), m_box(box) { setObjectName(Name); }

    static constexpr QLatin1StringView Name{"KeysAsTyped"};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_box)
            return QObject::eventFilter(watched, event);
        switch (event->type()) {
        case QEvent::InputMethodQuery: {
            auto* query = static_cast<QInputMethodQueryEvent*>(event);
            for (int bit = 0; bit < 32; ++bit) {
                const uint asked = uint(query->queries().toInt()) & (1u << bit);
                if (asked)
                    query->setValue(Qt::InputMethodQuery(asked),
                                    asked == Qt::ImEnabled ? QVariant(false) : QVariant());
            }
            query->accept();
            return true;
        }
        case QEvent::InputMethod:
            // A composition the input method had begun before the box took the focus goes
            // nowhere: the box holds only what was typed into it.
            event->accept();
            return true;
        default: return QObject::eventFilter(watched, event);
        }
    }

private:
    QWidget* m_box;
};

} // namespace

void inputmethod::TakeKeysAsTyped(QWidget* box)
{
    if (box->findChild<QObject*>(KeysAsTyped::Name, Qt::FindDirectChildrenOnly))
        return;
    box->setAttribute(Qt::WA_InputMethodEnabled, false);
    box->installEventFilter(new KeysAsTyped(box));
    // A box that already has the focus tells the input method at once, not only at the
    // next focus change.
    if (box->hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImEnabled);
}
