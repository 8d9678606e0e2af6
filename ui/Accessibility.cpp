#include "Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

#include "ClickableLabel.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit5.h"
#include "Unit6.h"
#include "Unit7.h"
#include "WindowSet.h"

namespace {

// The role a clickable picture or link announces itself with; set as a
// property so the factory below can find it.
constexpr const char* RoleProperty = "soramiAccessibleRole";

// A clickable picture or link as a screen reader should see it: a button or a
// link that can be pressed, instead of a static picture.
class ClickableAccessible final : public QAccessibleWidget {
public:
    ClickableAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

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
    // ClickableLabel has no meta-object of its own, so it arrives as a QLabel.
    Q_UNUSED(className);
    auto* label = dynamic_cast<ClickableLabel*>(object);
    if (!label)
        return nullptr;
    const QVariant role = label->property(RoleProperty);
    if (!role.isValid())
        return nullptr;
    return new ClickableAccessible(label, static_cast<QAccessible::Role>(role.toInt()));
}

struct Description {
    const char* objectName;
    const char* name;        // empty: keep what the control shows
    const char* description; // empty: none
    int role = -1;           // a QAccessible::Role for clickable pictures and links
};

void describe(QWidget* window, std::initializer_list<Description> controls)
{
    for (const Description& d : controls) {
        auto* control = window->findChild<QWidget*>(QString::fromLatin1(d.objectName));
        if (!control)
            continue;
        if (d.role >= 0) {
            control->setProperty(RoleProperty, d.role);
            // Setting a label's text may already have made Qt build and keep a
            // plain interface for it; drop that one so the next query asks
            // the factory. Nothing outside the program holds it yet.
            QAccessibleInterface* cached = QAccessible::queryAccessibleInterface(control);
            if (cached && int(cached->role()) != d.role)
                QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(cached));
        }
        if (*d.name)
            control->setAccessibleName(QString::fromUtf8(d.name));
        if (*d.description)
            control->setAccessibleDescription(QString::fromUtf8(d.description));
    }
}

} // namespace

void DescribeForAssistiveTechnology(const WindowSet& windows)
{
    static const bool installed = [] {
        QAccessible::installFactory(clickableFactory);
        return true;
    }();
    (void)installed;

    constexpr int Button = QAccessible::Button;
    constexpr int Link = QAccessible::Link;

    describe(windows.Form7,
             {
                 {"Image1", "Tarvinel", "", -1},
                 {"Label2", "Tarvinel homepage", "Opens the maker's home page in the browser", Link},
             });
    describe(windows.Form1, {
                                {"Image2", "Start", "Starts a quiz with the chosen settings", Button},
                                {"Edit1", "Custom number of questions", "1 to 999", -1},
                                {"Edit2", "Name", "", -1},
                            });
    describe(windows.Form2, {
                                {"Edit1", "Answer", "Type the romanisation of the kana shown", -1},
                                {"Button1", "Check", "", -1},
                                {"Button2", "Next", "", -1},
                                {"Image3", "Correct", "", -1},
                                {"Image4", "Mistake", "", -1},
                                {"Image5", "Hint: hiragana", "", -1},
                                {"Image6", "Hint: katakana", "", -1},
                                {"Label2", "", "Expected answer", -1},
                                {"Label4", "", "Progress", -1},
                            });
    describe(windows.Form3,
             {
                 {"Image1", "Chart of rōmaji, hiragana and katakana", "Click to close", Button},
             });
    describe(windows.Form5,
             {
                 {"Image1", "Tarvinel", "Click to close", Button},
                 {"Label5", "Sorami homepage", "Opens the program's home page in the browser", Link},
                 {"Label6", "Tarvinel homepage", "Opens the maker's home page in the browser", Link},
                 {"Label4", "Close", "", Button},
             });
    describe(windows.Form6, {
                                {"Label1", "", "Name", -1},
                                {"Label2", "", "Questions taken", -1},
                                {"Label3", "", "Correct answers", -1},
                                {"Label4", "", "Wrong answers", -1},
                                {"Label5", "", "Percentage", -1},
                                {"Button1", "Close", "", -1},
                            });
}
