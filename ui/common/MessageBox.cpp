// The program's message and confirmation boxes, shown or recorded in one place.
#include "ui/common/MessageBox.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QSpacerItem>

#include <deque>

#include "ui/desktop/Placement.h"
#include "ui/desktop/ScreenFit.h"
#include "ui/desktop/WindowSystem.h"

namespace {

struct Recorder {
    bool active = false;
    std::deque<bool> answers;
    QStringList texts;
};

Recorder& recorder()
{
    static Recorder s_recorder;
    return s_recorder;
}

// Boxes stand in the middle of the screen rather than over their window, but
// keep the window as their owner so the window manager keeps them in front.
class ScreenCentredBox final : public QMessageBox {
public:
    explicit ScreenCentredBox(QWidget* parent) : QMessageBox(parent) {}

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        if (!event->spontaneous()) {
            QScreen* screen = parentWidget() ? parentWidget()->screen() : nullptr;
            // Sized by now, for the whole width of a small screen at most: its frame too.
            screenfit::FitToScreen(this, screen);
            placement::CentreOuter(this, screen);
        }
    }

    void changeEvent(QEvent* event) override
    {
        QMessageBox::changeEvent(event);
        // Minimised, by the window manager or anyone through it: out of reach (runBox).
        if (event->type() == QEvent::WindowStateChange && isMinimized() && isVisible())
            QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    }
};

// Runs the box until it is answered, or until it is out of the learner's reach: another
// program destroys or unmaps it, or the window manager minimises it (a box has no taskbar entry
// of its own, so nothing would bring it back). Out of reach it counts as closed by its close
// button, which answers No (or OK), and the program goes on.
void runBox(QMessageBox& box)
{
    const QMetaObject::Connection outside = QObject::connect(
        &desktop::Events(), &desktop::WindowSystemEvents::ChangedFromOutside, &box,
        [&box](QWidget* window, desktop::OutsideChange change) {
            if (window == &box && box.isVisible() &&
                (change == desktop::OutsideChange::Destroyed || change == desktop::OutsideChange::Unmapped ||
                 change == desktop::OutsideChange::Minimised))
                box.reject();
        });
    box.exec();
    QObject::disconnect(outside);
}

std::unique_ptr<QMessageBox> makeBox(QWidget* parent)
{
    auto box = std::make_unique<ScreenCentredBox>(parent);
    box->setWindowModality(Qt::ApplicationModal);
    box->setTextFormat(Qt::PlainText);
    return box;
}

// A box sized to a short text would cut its caption in the title bar: keep it
// wide enough for the caption beside the frame's buttons. The box sizes itself
// from its layout, so the room is a spacer there.
void makeRoomForCaption(QMessageBox& box)
{
    QFont captionFont = box.font();
    captionFont.setBold(true);
    const int room = QFontMetrics(captionFont).horizontalAdvance(box.windowTitle()) + 140;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(room, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0,
                      1, grid->columnCount());
}

} // namespace

std::unique_ptr<QMessageBox> MessageBox::BuildInformation(QWidget* parent, const QString& text)
{
    auto box = makeBox(parent);
    box->setWindowTitle(QCoreApplication::applicationName());
    box->setIcon(QMessageBox::NoIcon);
    box->setText(text);
    box->setStandardButtons(QMessageBox::Ok);
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    makeRoomForCaption(*box);
    return box;
}

std::unique_ptr<QMessageBox> MessageBox::BuildConfirmation(QWidget* parent, const QString& question)
{
    auto box = makeBox(parent);
    box->setWindowTitle(QStringLiteral("Confirm"));
    box->setIcon(QMessageBox::Question);
    box->setText(question);
    box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box->setDefaultButton(QMessageBox::Yes);
    // Escape and the title-bar close button both report the escape button.
    box->setEscapeButton(QMessageBox::No);
    makeRoomForCaption(*box);
    return box;
}

bool MessageBox::AnsweredYes(const QMessageBox& box)
{
    const QAbstractButton* yes = box.button(QMessageBox::Yes);
    return yes != nullptr && box.clickedButton() == yes;
}

void MessageBox::Information(QWidget* parent, const QString& text)
{
    if (recorder().active) {
        recorder().texts.append(text);
        return;
    }
    auto box = BuildInformation(parent, text);
    runBox(*box);
}

bool MessageBox::Confirm(QWidget* parent, const QString& question)
{
    if (recorder().active) {
        recorder().texts.append(question);
        if (recorder().answers.empty())
            return false;
        const bool yes = recorder().answers.front();
        recorder().answers.pop_front();
        return yes;
    }
    auto box = BuildConfirmation(parent, question);
    runBox(*box);
    return AnsweredYes(*box);
}

void MessageBox::StartRecording()
{
    recorder() = Recorder{};
    recorder().active = true;
}

void MessageBox::StopRecording() { recorder() = Recorder{}; }

void MessageBox::SetNextAnswer(bool yes) { recorder().answers.push_back(yes); }

QStringList MessageBox::RecordedTexts() { return recorder().texts; }

QString MessageBox::LastText() { return recorder().texts.isEmpty() ? QString() : recorder().texts.last(); }

void MessageBox::ClearRecorded()
{
    recorder().texts.clear();
    recorder().answers.clear();
}
