// The setup window: script, length and options of the next quiz, and the start plaque.
#include "ui/windows/Unit1.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QRadioButton>

#include "engine/QuizState.h"
#include "resources/Pictures.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/MessageBox.h"
#include "ui/common/TextRules.h"
#include "ui/common/WindowLook.h"
#include "ui/desktop/InputMethod.h"
#include "ui/windows/StartRule.h"

namespace {

bool isDigitText(const QString& text)
{
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// Refuses every typed character but 0 to 9. Control keys (editing, moving,
// the clipboard shortcuts) pass, and pasted text is not filtered. Text an input method
// commits never gets in: the box takes the keys as typed (inputmethod::TakeKeysAsTyped).
class DigitsOnlyFilter final : public QObject {
public:
    explicit DigitsOnlyFilter(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const QString text = key->text();
            const bool printable = !text.isEmpty() && text.at(0).isPrint();
            const bool command = key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
            if (printable && !command && !isDigitText(text))
                return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// The first column of the setup picture that is no longer the length buttons' light panel:
// its torn right edge runs down x = 177, in places from x = 176.
constexpr int LengthPanelEdge = 176;

// A press anywhere in a button's box counts, not only on its mark and caption: Qt's own hit
// area ends with the caption, while the learner sees the whole box (and a press anywhere in it
// gives the button the focus, which selects a length button).
template <typename Button> class WholeBoxButton final : public Button {
public:
    using Button::Button;

protected:
    bool hitButton(const QPoint& pos) const override { return this->rect().contains(pos); }
};

QRadioButton* makeRadio(QWidget* client, const char* name, const QString& caption, QRect box)
{
    auto* radio = new WholeBoxButton<QRadioButton>(caption, client);
    radio->setObjectName(QString::fromLatin1(name));
    radio->setGeometry(box);
    look::KeepCaptionLeftOf(radio, LengthPanelEdge);
    return radio;
}

QCheckBox* makeCheck(QWidget* client, const char* name, const QString& caption, QRect box)
{
    auto* check = new WholeBoxButton<QCheckBox>(caption, client);
    check->setObjectName(QString::fromLatin1(name));
    check->setGeometry(box);
    return check;
}

} // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(look::WindowCaption);

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    // The window font; controls with a font of their own override it.
    client->setFont(look::Verdana(10, true));
    setCentralWidget(client);
    BuildControls(client);
    BuildMenu();
    // The window takes exactly the size of its picture plus the menu bar.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    FormCreate();
}

void TForm1::BuildControls(QWidget* client)
{
    // The two pictures' boxes take their sizes; the pictures come as the window is first shown.
    m_background = new ClickableLabel(client);
    m_background->setObjectName(QStringLiteral("Image1"));
    m_background->setGeometry(QRect(0, 0, 482, 324));
    client->setFixedSize(m_background->size());

    m_startPlaque = new ClickableLabel(client);
    m_startPlaque->setObjectName(QStringLiteral("Image2"));
    m_startPlaque->setGeometry(QRect(432, 96, 40, 135));
    look::GiveClippedArtwork(this, m_background, pictures::SetupBackground);
    look::GiveClippedArtwork(this, m_startPlaque, pictures::StartPlaque);
    m_startPlaque->setCursor(Qt::PointingHandCursor);
    m_startPlaque->setAccessibleName(QStringLiteral("Start"));
    m_startPlaque->setAccessibleDescription(QStringLiteral("Starts a quiz with the chosen settings"));
    m_startPlaque->setAccessibleRole(QAccessible::Button);
    connect(m_startPlaque, &ClickableLabel::clicked, this, [this] { Image2Click(); });

    m_nameBox = new QLineEdit(QStringLiteral("Tarvinel"), client);
    m_nameBox->setObjectName(QStringLiteral("Edit2"));
    m_nameBox->setAccessibleName(QStringLiteral("Name"));
    m_nameBox->setGeometry(256, 273, 121, 26);
    m_nameBox->setFont(look::VerdanaWithKana(11, true));
    m_nameBox->setFrame(false);
    m_nameBox->setMaxLength(14);
    // A name is one line of whole characters, however it was pasted.
    textrules::KeepWholeCharacters(m_nameBox, true);
    {
        // The name box takes the colour of the plate it sits on.
        QPalette palette = m_nameBox->palette();
        palette.setColor(QPalette::Base, QColor(0xD3, 0x81, 0x0C));
        m_nameBox->setPalette(palette);
        m_nameBox->setAutoFillBackground(true);
    }
    m_nameBox->installEventFilter(this);

    const std::array<std::pair<const char*, QString>, 7> lengths{{
        {"RadioButton1", QStringLiteral("Easy [10]")},
        {"RadioButton2", QStringLiteral("Normal [25]")},
        {"RadioButton3", QStringLiteral("Medium [50]")},
        {"RadioButton4", QStringLiteral("Hard [66]")},
        {"RadioButton5", QStringLiteral("Extreme [77]")},
        {"RadioButton6", QStringLiteral("I want to learn [99]")},
        {"RadioButton7", QStringLiteral("Custom:")},
    }};
    const std::array<QRect, 7> boxes{
        QRect(20, 80, 113, 17),  QRect(20, 112, 113, 17), QRect(20, 144, 113, 17), QRect(20, 176, 113, 17),
        QRect(20, 208, 117, 17), QRect(19, 240, 166, 17), QRect(21, 272, 81, 17)};
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        QRadioButton* radio = makeRadio(client, lengths[i].first, lengths[i].second, boxes[i]);
        // Of the group only the selected button is a Tab stop, and before any
        // is selected none is; a click still selects and focuses.
        radio->setFocusPolicy(Qt::ClickFocus);
        connect(radio, &QRadioButton::toggled, radio,
                [radio](bool checked) { radio->setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus); });
        radio->installEventFilter(this);
        m_lengthButtons[i] = radio;
    }

    m_countBox = new QLineEdit(client);
    m_countBox->setObjectName(QStringLiteral("Edit1"));
    m_countBox->setAccessibleName(QStringLiteral("Custom number of questions"));
    m_countBox->setAccessibleDescription(QStringLiteral("1 to 999"));
    m_countBox->setGeometry(109, 269, 41, 21);
    {
        QFont small(look::InstalledOr(QStringLiteral("MS Sans Serif")));
        small.setPointSize(6);
        // Stated in full, or the window's bold would carry over.
        small.setBold(false);
        m_countBox->setFont(small);
    }
    m_countBox->setMaxLength(3);
    inputmethod::TakeKeysAsTyped(m_countBox);
    m_countBox->setEnabled(false);

    QFont scriptFont = look::Verdana(12, true);
    m_hiraganaBox = makeCheck(client, "CheckBox3", QStringLiteral("Hiragana"), QRect(208, 88, 121, 25));
    m_hiraganaBox->setFont(scriptFont);
    m_katakanaBox = makeCheck(client, "CheckBox4", QStringLiteral("Katakana"), QRect(208, 128, 121, 25));
    m_katakanaBox->setFont(scriptFont);
    m_hintBox = makeCheck(client, "CheckBox5", QStringLiteral("Show Hint"), QRect(256, 184, 97, 17));
    m_mistakenFirstBox =
        makeCheck(client, "CheckBox6", QStringLiteral("Mistaken First"), QRect(256, 206, 129, 17));

    QWidget::setTabOrder(m_nameBox, m_lengthButtons[0]);
    for (std::size_t i = 1; i < m_lengthButtons.size(); ++i)
        QWidget::setTabOrder(m_lengthButtons[i - 1], m_lengthButtons[i]);
    QWidget::setTabOrder(m_lengthButtons[6], m_countBox);
    QWidget::setTabOrder(m_countBox, m_hiraganaBox);
    QWidget::setTabOrder(m_hiraganaBox, m_katakanaBox);
    QWidget::setTabOrder(m_katakanaBox, m_hintBox);
    QWidget::setTabOrder(m_hintBox, m_mistakenFirstBox);

    // The first showing puts the focus in the name box with the name selected,
    // so typing replaces it.
    m_nameBox->setFocus();
    m_nameBox->selectAll();
}

void TForm1::BuildMenu()
{
    QMenu* file1 = look::AddMenu(menuBar(), QStringLiteral("File"), "File1");
    look::AddMenuItem(file1, QStringLiteral("Quit"), "Quit1", [this] { Quit1Click(); });

    QMenu* help1 = look::AddMenu(menuBar(), QStringLiteral("Help"), "Help1");
    look::AddMenuItem(help1, QStringLiteral("About..."), "About1", [this] { About1Click(); });
    look::AddMenuItem(help1, QStringLiteral("Help..."), "Hiraganahelp1", [this] { Hiraganahelp1Click(); });
}

void TForm1::FormCreate() { EditNumbersOnly(m_countBox); }

void TForm1::EditNumbersOnly(QLineEdit* edit) { edit->installEventFilter(new DigitsOnlyFilter(edit)); }

void TForm1::ChoosePreset(double length)
{
    m_pendingLength = length;
    // The custom count stays in the box, only it is no longer read.
    m_countBox->setEnabled(false);
}

void TForm1::RadioButton1Enter() { ChoosePreset(10); }
void TForm1::RadioButton2Enter() { ChoosePreset(25); }
void TForm1::RadioButton3Enter() { ChoosePreset(50); }
void TForm1::RadioButton4Enter() { ChoosePreset(66); }
void TForm1::RadioButton5Enter() { ChoosePreset(77); }
void TForm1::RadioButton6Enter() { ChoosePreset(99); }

void TForm1::RadioButton7Enter()
{
    m_pendingLength = 0;
    m_countBox->setEnabled(true);
}

void TForm1::Edit2Click() { m_nameBox->clear(); }

void TForm1::Image2Click()
{
    startrule::Choices choices;
    for (std::size_t i = 0; i < m_lengthButtons.size(); ++i) {
        if (m_lengthButtons[i]->isChecked())
            choices.LengthButton = static_cast<int>(i) + 1;
    }
    choices.PendingLength = m_pendingLength;
    choices.CustomCount = m_countBox->text();
    choices.Hiragana = m_hiraganaBox->isChecked();
    choices.Katakana = m_katakanaBox->isChecked();
    choices.Hint = m_hintBox->isChecked();
    choices.MistakenFirst = m_mistakenFirstBox->isChecked();
    choices.Name = m_nameBox->text();

    // Nothing from here on throws short of running out of memory, which no message box mends.
    const startrule::Outcome outcome = startrule::Decide(choices);
    // Before any box: a refused start keeps a custom count it read, as the next start reads it.
    m_pendingLength = outcome.PendingLength;
    if (!outcome.Quiz) {
        MessageBox::Information(this, outcome.Refusal);
        return;
    }

    emit StartAsked(*outcome.Quiz);
}

void TForm1::Quit1Click()
{
    if (MessageBox::Confirm(this, QStringLiteral("Do you really want to Quit?")))
        emit QuitAsked();
}

void TForm1::About1Click() { emit AboutAsked(); }

void TForm1::Hiraganahelp1Click() { emit HelpAsked(); }

void TForm1::FormClose()
{
    // Closing the setup window through its frame ends the program, unasked.
    emit QuitAsked();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // A close to the window while it is locked never gets here: the coordinator refuses it.
    event->accept();
    FormClose();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_nameBox && event->type() == QEvent::MouseButtonRelease) {
        // Filters see the events of disabled controls too; a locked window
        // takes no clicks.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_nameBox->isEnabled() && mouse->button() == Qt::LeftButton &&
            m_nameBox->rect().contains(mouse->position().toPoint()))
            Edit2Click();
        return false;
    }
    if (event->type() == QEvent::FocusIn) {
        // A length button entered from another control of this window; the
        // window coming back as a whole, or a menu closing, is no entering.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return false;
        using Handler = void (TForm1::*)();
        static constexpr std::array<Handler, 7> enter{&TForm1::RadioButton1Enter, &TForm1::RadioButton2Enter,
                                                      &TForm1::RadioButton3Enter, &TForm1::RadioButton4Enter,
                                                      &TForm1::RadioButton5Enter, &TForm1::RadioButton6Enter,
                                                      &TForm1::RadioButton7Enter};
        for (std::size_t i = 0; i < m_lengthButtons.size(); ++i) {
            if (watched == m_lengthButtons[i]) {
                // A length button that takes the focus is the selected one, however the focus
                // came (a press dragged off before its release, too): what the learner sees
                // selected and the length the quiz gets never disagree.
                m_lengthButtons[i]->setChecked(true);
                (this->*enter[i])();
                break;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
