// The quiz window: one kana picture at a time, the answer box, the verdict and the progress.
#include "ui/windows/Unit2.h"

#include <QAction>
#include <QCloseEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include "engine/KanaCatalogue.h"
#include "engine/QuizState.h"
#include "resources/Pictures.h"
#include "ui/common/MessageBox.h"
#include "ui/common/TextRules.h"
#include "ui/common/WindowLook.h"
#include "ui/desktop/InputMethod.h"

namespace {

// The font for a button's caption, narrowed where the caption is wider than
// the button's inside ("[:: Check ::]" is, in DejaVu Sans Bold), so that no
// part of it is cut off.
QFont fittingCaption(QPushButton* button, const QFont& font)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.fontMetrics = QFontMetrics(font);
    const QRect inside = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    return look::NarrowedToFit(font, button->text(), inside.width());
}

// A box of `window` for one of its pictures, given as the window is first shown.
QLabel* makePictureBox(QWidget* window, QWidget* client, const char* name, const char* resource, QRect box)
{
    auto* label = new QLabel(client);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(box);
    look::GiveClippedArtwork(window, label, resource);
    return label;
}

QLabel* makeTextLabel(QWidget* client, const char* name, const QString& designText, const QFont& font,
                      QPoint at)
{
    auto* label = new QLabel(designText, client);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    look::SetTextColour(label, QColor(0xFF, 0xFF, 0xFF));
    label->move(at);
    label->adjustSize();
    return label;
}

} // namespace

TForm2::TForm2(sorami::QuizState& state, std::unique_ptr<sorami::RandomSource> kanaSource, QWidget* parent)
    : QMainWindow(parent), m_state(state), m_draw(state, std::move(kanaSource))
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(look::WindowCaption);

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(client);
    BuildControls(client);
    BuildMenu();
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    move(566, 418);

    FormCreate();
}

void TForm2::BuildControls(QWidget* client)
{
    // Created back to front: each control lies above the ones before it.
    // The boxes take the sizes of their pictures, which come as the window is first shown.
    m_background = makePictureBox(this, client, "Image2", pictures::QuizBackground, QRect(0, 0, 484, 320));
    client->setFixedSize(m_background->size());

    m_katakanaBadge =
        makePictureBox(this, client, "Image6", pictures::KatakanaBadge, QRect(425, 125, 33, 33));
    m_katakanaBadge->setAccessibleName(QStringLiteral("Hint: katakana"));
    m_katakanaBadge->hide();
    m_hiraganaBadge =
        makePictureBox(this, client, "Image5", pictures::HiraganaBadge, QRect(424, 125, 33, 33));
    m_hiraganaBadge->setAccessibleName(QStringLiteral("Hint: hiragana"));
    m_hiraganaBadge->hide();

    m_kanaPicture = new QLabel(client);
    m_kanaPicture->setObjectName(QStringLiteral("Image1"));
    m_kanaPicture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_kanaPicture->setGeometry(32, 96, 169, 169);

    m_answerLabel =
        makeTextLabel(client, "Label2", QStringLiteral("Ans"), look::Verdana(20, true), QPoint(323, 240));
    m_answerLabel->setAccessibleDescription(QStringLiteral("Expected answer"));

    m_correctVerdict =
        makePictureBox(this, client, "Image3", pictures::CorrectVerdict, QRect(272, 184, 145, 41));
    m_correctVerdict->setAccessibleName(QStringLiteral("Correct"));
    m_correctVerdict->hide();
    m_mistakeVerdict =
        makePictureBox(this, client, "Image4", pictures::MistakeVerdict, QRect(282, 185, 137, 49));
    m_mistakeVerdict->setAccessibleName(QStringLiteral("Mistake"));
    m_mistakeVerdict->hide();

    m_progressLabel =
        makeTextLabel(client, "Label4", QStringLiteral("1/10"), look::Verdana(16), QPoint(323, 159));
    m_progressLabel->setAccessibleDescription(QStringLiteral("Progress"));

    m_answerBox = new QLineEdit(client);
    m_answerBox->setObjectName(QStringLiteral("Edit1"));
    m_answerBox->setAccessibleName(QStringLiteral("Answer"));
    m_answerBox->setAccessibleDescription(QStringLiteral("Type the romanisation of the kana shown"));
    m_answerBox->setGeometry(264, 96, 65, 24);
    m_answerBox->setFont(look::Verdana(10, true));
    m_answerBox->setMaxLength(4);
    textrules::KeepWholeCharacters(m_answerBox, false);
    m_answerBox->installEventFilter(this);
    inputmethod::TakeKeysAsTyped(m_answerBox);

    m_checkButton = new QPushButton(QStringLiteral("[:: Check ::]"), client);
    m_checkButton->setObjectName(QStringLiteral("Button1"));
    // The captions' colons and arrows would be read out as they stand.
    m_checkButton->setAccessibleName(QStringLiteral("Check"));
    m_checkButton->setGeometry(344, 96, 75, 25);
    m_checkButton->setFont(fittingCaption(m_checkButton, look::Verdana(10, true)));
    connect(m_checkButton, &QPushButton::clicked, this, [this] { Button1Click(); });

    m_nextButton = new QPushButton(QStringLiteral(">> NEXT >>"), client);
    m_nextButton->setObjectName(QStringLiteral("Button2"));
    m_nextButton->setAccessibleName(QStringLiteral("Next"));
    m_nextButton->setGeometry(266, 128, 153, 25);
    m_nextButton->setFont(look::Verdana(10));
    m_nextButton->setEnabled(false);
    connect(m_nextButton, &QPushButton::clicked, this, [this] { Button2Click(); });

    for (QPushButton* button : {m_checkButton, m_nextButton}) {
        // Enter presses the focused button as Space does; outside a dialog Qt
        // leaves that off.
        button->setAutoDefault(true);
        button->setFocusPolicy(Qt::StrongFocus);
    }
    QWidget::setTabOrder(m_answerBox, m_checkButton);
    QWidget::setTabOrder(m_checkButton, m_nextButton);
    m_answerBox->setFocus();
}

void TForm2::BuildMenu()
{
    QMenu* file1 = look::AddMenu(menuBar(), QStringLiteral("File"), "File1");
    look::AddMenuItem(file1, QStringLiteral("Main Menu"), "MainMenu2", [this] { MainMenu2Click(); });
    look::AddMenuItem(file1, QStringLiteral("Quit"), "Quit1", [this] { Quit1Click(); });

    QMenu* help1 = look::AddMenu(menuBar(), QStringLiteral("Help"), "Help1");
    look::AddMenuItem(help1, QStringLiteral("About..."), "About1", [this] { About1Click(); });
    look::AddMenuItem(help1, QStringLiteral("Help..."), "N1", [this] { N1Click(); });
}

void TForm2::FormCreate()
{
    ShowProgress(QString());
    m_kanaPicture->move(30, 90);
}

void TForm2::FormActivate()
{
    if (m_answerBox->isEnabled())
        m_answerBox->setFocus(Qt::OtherFocusReason);
}

void TForm2::ShowAnswer(const QString& text)
{
    m_answerLabel->setText(text);
    m_answerLabel->adjustSize();
}

void TForm2::ShowProgress(const QString& text)
{
    m_progressLabel->setText(text);
    m_progressLabel->adjustSize();
}

void TForm2::Aktivuoti()
{
    m_nextButton->setEnabled(false);
    m_answerBox->setEnabled(true);
    m_checkButton->setEnabled(true);
    m_correctVerdict->hide();
    m_mistakeVerdict->hide();
    ShowAnswer(QString());

    const sorami::Question question = m_draw.DrawQuestion();
    // Each badge is hidden unless this question shows it; one that stays is left alone
    // rather than hidden and shown again, which would only repaint it.
    m_hiraganaBadge->setVisible(question.Badge == sorami::HintBadge::Hiragana);
    m_katakanaBadge->setVisible(question.Badge == sorami::HintBadge::Katakana);

    // Looked up for the screen the window is on now, so the glyph's edges stay sharp on a
    // high-density screen; either picture covers the same 180 x 180 logical pixels.
    const QImage picture = pictures::LoadKanaPictureFor(QString::fromStdString(question.PictureName),
                                                        m_kanaPicture->devicePixelRatio());
    // Its background colour, that of the bottom-left pixel, is left out so the panel behind
    // shows through.
    const QPixmap kana = QPixmap::fromImage(pictures::TransparentByBottomLeft(picture));
    m_kanaPicture->setPixmap(kana);
    m_kanaPicture->resize(look::LogicalSize(kana));
}

void TForm2::Tikrinti()
{
    const auto strangeError = [this] {
        MessageBox::Information(this, QStringLiteral("Strange error occured."));
    };
    try {
        const QString typed = m_answerBox->text();
        if (typed.isEmpty())
            return;
        m_nextButton->setEnabled(true);
        const int index = m_state.CurrentIndex;
        // The catalogue answers for kana indices only; anything else means no question is on
        // screen, and nothing is judged.
        if (index < sorami::KatakanaFirst || index > sorami::HiraganaLast) {
            strangeError();
            return;
        }
        if (sorami::IsAcceptedAnswer(index, typed.toStdString()))
            Teisingas();
        else
            Neteisingas();
    } catch (...) {
        // Any other failure while judging (none is expected) is reported the same way.
        strangeError();
    }
}

void TForm2::Teisingas()
{
    m_state.RecordCorrect();
    ShowAnswer(QString::fromStdString(sorami::AnswerText(m_state.CurrentIndex)));
    m_correctVerdict->show();
    m_nextButton->setFocus(Qt::OtherFocusReason);
    m_checkButton->setEnabled(false);
    m_answerBox->setEnabled(false);
    ShowProgress(QString::fromStdString(m_state.ProgressText()));
}

void TForm2::Neteisingas()
{
    m_state.RecordMistake();
    ShowAnswer(QString::fromStdString(sorami::AnswerText(m_state.CurrentIndex)));
    m_mistakeVerdict->show();
    m_nextButton->setFocus(Qt::OtherFocusReason);
    m_checkButton->setEnabled(false);
    m_answerBox->setEnabled(false);
    ShowProgress(QString::fromStdString(m_state.ProgressText()));
}

void TForm2::ResetControls()
{
    ShowAnswer(QString());
    m_checkButton->setEnabled(true);
    m_nextButton->setEnabled(false);
    m_answerBox->setEnabled(true);
    ShowProgress(QString());
    m_answerBox->clear();
    // The next quiz's first question finds the focus in the answer box, also on a desktop
    // that does not activate the window when it is shown again.
    m_answerBox->setFocus(Qt::OtherFocusReason);
    // Back at the place where it stood when the quiz began.
    emit SetupInPlaceAsked();
}

void TForm2::anuliuoti2()
{
    m_state.EndQuiz();
    ResetControls();
}

void TForm2::anuliuoti()
{
    m_state.ResetQuiz();
    ResetControls();
}

void TForm2::Button1Click() { Tikrinti(); }

void TForm2::Button2Click()
{
    ShowAnswer(QString());
    m_answerBox->clear();
    Aktivuoti();
    m_answerBox->setFocus(Qt::OtherFocusReason);
    m_checkButton->setEnabled(true);
    if (m_state.IsFinished()) {
        anuliuoti2();
        emit ResultsAsked();
    }
}

void TForm2::Edit1KeyDown(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        Tikrinti();
}

void TForm2::MainMenu2Click()
{
    if (!MessageBox::Confirm(
            this, QStringLiteral("Do you really want to quit to main menu? All Progress will be lost.")))
        return;
    emit MainMenuAsked();
    anuliuoti();
}

void TForm2::Quit1Click()
{
    if (MessageBox::Confirm(this, QStringLiteral("Do you really want to Quit?")))
        emit QuitAsked();
}

void TForm2::About1Click() { emit AboutAsked(); }

void TForm2::N1Click() { emit HelpAsked(); }

void TForm2::FormClose()
{
    // Closing the quiz window through its frame ends the program, unasked.
    emit QuitAsked();
}

void TForm2::closeEvent(QCloseEvent* event)
{
    // A close to the window while it is locked never gets here: the coordinator refuses it.
    event->accept();
    FormClose();
}

bool TForm2::eventFilter(QObject* watched, QEvent* event)
{
    // Filters see the events of disabled controls too; a disabled answer box
    // or a locked window takes no keys.
    if (watched == m_answerBox && event->type() == QEvent::KeyPress && m_answerBox->isEnabled()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        Edit1KeyDown(key);
        // The Enter that checks is spent here: it must not reach the NEXT
        // button that took the focus meanwhile.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
