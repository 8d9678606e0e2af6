// The results window: the figures of the quiz just finished, over its picture.
#include "ui/windows/Unit6.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>

#include "engine/QuizState.h"
#include "resources/Pictures.h"
#include "ui/common/TextRules.h"
#include "ui/common/WindowLook.h"

namespace {

// A figure written over the picture: left-aligned at its point, growing to
// the right with its text.
QLabel* makeFigure(QWidget* parent, const char* name, const char* designText, int left, int top)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(look::Verdana(12, true));
    look::SetTextColour(label, QColor(0xFF, 0xFF, 0xFF));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setText(QString::fromLatin1(designText));
    label->move(left, top);
    label->adjustSize();
    return label;
}

void setFigure(QLabel* label, const std::string& text)
{
    label->setText(QString::fromStdString(text));
    label->adjustSize();
}

// The name figure's place, and its room: from its left to 5 pixels inside the panel's torn
// right edge at x = 223, so a long name (fourteen wide characters) never runs onto the
// illustration.
constexpr QPoint NamePlace(72, 100);
constexpr int NameRoom = 218 - NamePlace.x();
// A name too long for the room at the figures' size is drawn smaller, down to one pixel under
// the window's smallest text (its Close button's 8 pt): a name of fourteen kana, as long as the
// name box takes, fits whole there, and is still read without effort.
constexpr qreal SmallestNamePoints = 7.5;

void setName(QLabel* label, const QFont& font, const std::string& name)
{
    const QString whole = QString::fromStdString(name);
    const textrules::FittedText fitted = textrules::FitToRoom(whole, font, NameRoom, SmallestNamePoints);
    const QString& shown = fitted.Text;
    label->setFont(fitted.Font);
    label->setText(shown);
    // A screen reader reads the name whole.
    label->setAccessibleName(shown == whole ? QString() : whole);
    label->adjustSize();
    // Drawn smaller, it stands on the line a name of the figures' size stands on, beside the
    // caption, rather than hanging from the same top.
    label->move(NamePlace + QPoint(0, QFontMetrics(font).ascent() - QFontMetrics(fitted.Font).ascent()));
}

} // namespace

TForm6::TForm6(sorami::QuizState& state, QWidget* parent)
    : QWidget(parent, Qt::Window), m_state(state), m_background(new QLabel(this)),
      m_nameFigure(makeFigure(this, "Label1", "Tarvinel", NamePlace.x(), NamePlace.y())),
      m_questionsFigure(makeFigure(this, "Label2", "999", 176, 147)),
      m_correctFigure(makeFigure(this, "Label3", "333", 177, 175)),
      m_wrongFigure(makeFigure(this, "Label4", "666", 177, 203)),
      m_percentFigure(makeFigure(this, "Label5", "33%", 132, 240)),
      m_closeButton(new QPushButton(QStringLiteral(":::::[Close]:::::"), this))
{
    setObjectName(QStringLiteral("Form6"));
    // Each figure says only a number; what it counts is written in the picture.
    m_nameFigure->setAccessibleDescription(QStringLiteral("Name"));
    m_questionsFigure->setAccessibleDescription(QStringLiteral("Questions taken"));
    m_correctFigure->setAccessibleDescription(QStringLiteral("Correct answers"));
    m_wrongFigure->setAccessibleDescription(QStringLiteral("Wrong answers"));
    m_percentFigure->setAccessibleDescription(QStringLiteral("Percentage"));
    // The name may have been written in kana.
    m_nameFont = look::VerdanaWithKana(12, true);
    m_nameFigure->setFont(m_nameFont);
    m_nameFigure->adjustSize();
    setWindowTitle(look::WindowCaption);

    m_background->setObjectName(QStringLiteral("Image1"));
    // The picture's own size.
    m_background->setGeometry(0, 0, 484, 323);
    m_background->lower();
    look::GiveArtwork(
        this, [this] { m_background->setPixmap(look::Artwork(pictures::ResultsBackground)); },
        [this] { m_background->setPixmap(QPixmap()); });
    setFixedSize(m_background->size());

    m_closeButton->setObjectName(QStringLiteral("Button1"));
    m_closeButton->setAccessibleName(QStringLiteral("Close"));
    m_closeButton->setFont(look::Verdana(8));
    m_closeButton->setGeometry(40, 272, 145, 25);
    // Enter presses the focused button as Space does.
    m_closeButton->setAutoDefault(true);
    m_closeButton->raise();
    m_closeButton->setFocus();
    connect(m_closeButton, &QPushButton::clicked, this, [this] { Button1Click(); });

    move(1056, 699);
}

void TForm6::FormActivate()
{
    // The activation's steps in their order. The window was placed and its figures written
    // before it was shown (OpenResults, showEvent), so on most desktops these change nothing;
    // they hold the window to the quiz window's place on one that moved it meanwhile.
    emit PlaceAtQuizAsked();
    WriteName();
    emit HideSetupAndQuizAsked();
    // Again once the two are hidden: hiding must not have taken the results anywhere else.
    emit PlaceAtQuizAsked();
    WriteCounts();
}

void TForm6::WriteName() { setName(m_nameFigure, m_nameFont, m_state.ResultFigures().PlayerName); }

void TForm6::WriteCounts()
{
    const sorami::QuizResult figures = m_state.ResultFigures();
    setFigure(m_questionsFigure, figures.QuestionCountText);
    setFigure(m_correctFigure, figures.CorrectText);
    setFigure(m_wrongFigure, figures.WrongText);
    setFigure(m_percentFigure, figures.PercentText);
}

void TForm6::FormClose() { emit Closing(); }

void TForm6::Button1Click() { close(); }

void TForm6::showEvent(QShowEvent* event)
{
    // The figures replace the design texts before the window is first painted; the window
    // manager's activation may come a moment after the first frame, or not at all.
    if (!event->spontaneous()) {
        WriteName();
        WriteCounts();
    }
    QWidget::showEvent(event);
}

void TForm6::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}
