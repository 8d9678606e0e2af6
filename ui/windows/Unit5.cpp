// The about window: the program's and the maker's names and links, over its picture.
#include "ui/windows/Unit5.h"

#include <QCloseEvent>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPixmap>

#include <algorithm>

#include "resources/Pictures.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/HomePages.h"
#include "ui/common/WindowLook.h"

namespace {

// Right edge of the room the texts may use: the inner edge of the ochre panel.
constexpr int TextRight = 196;
QFont verdana(int pointSize, bool bold = false, bool underline = false)
{
    QFont font = look::Verdana(pointSize, bold);
    font.setUnderline(underline);
    return font;
}

ClickableLabel* makeText(QWidget* parent, const char* name)
{
    auto* label = new ClickableLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// Puts a text at its point. A face wider than the one the layout was drawn
// with would push a text into its neighbour or past the panel, so a text that
// does not fit the room up to `right` is drawn narrower, never cut.
void placeText(ClickableLabel* label, const QString& text, QFont font, const QColor& colour, const QRect& box,
               int right)
{
    look::SetTextColour(label, colour);

    font = look::NarrowedToFit(font, text, right - box.x());
    const int width = QFontMetrics(font).horizontalAdvance(text);
    label->setFont(font);
    label->setText(text);
    const int height = std::max(box.height(), QFontMetrics(font).height());
    label->setGeometry(box.x(), box.y(), std::max(box.width(), width), height);
}

} // namespace

TForm5::TForm5(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_picture(new ClickableLabel(this)),
      m_emptyLine(makeText(this, "Label1")), m_programCaption(makeText(this, "Label2")),
      m_programLink(makeText(this, "Label5")), m_makerCaption(makeText(this, "Label3")),
      m_makerLink(makeText(this, "Label6")), m_closeText(makeText(this, "Label4"))
{
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral(":::Sorami [About]:::"));

    m_picture->setObjectName(QStringLiteral("Image1"));
    // The picture's own size.
    m_picture->setGeometry(0, 0, 206, 226);
    setFixedSize(m_picture->size());
    look::GiveArtwork(
        this, [this] { m_picture->setPixmap(look::Artwork(pictures::AboutPicture)); },
        [this] { m_picture->setPixmap(QPixmap()); });

    const QColor white(0xFF, 0xFF, 0xFF);
    const QRect link1(116, 144, 73, 13);
    const QRect link2(147, 168, 31, 13);
    placeText(m_emptyLine, QString(), verdana(10), white, QRect(24, 120, 168, 16), TextRight);
    placeText(m_programCaption, QStringLiteral("Sorami homepage:"), verdana(8), white,
              QRect(16, 144, 100, 13), link1.x() - 2);
    placeText(m_programLink, homepages::ProgramHost(), verdana(8, true, true), white, link1, TextRight);
    placeText(m_makerCaption, QStringLiteral("Tarvinel homepage:"), verdana(8), white,
              QRect(16, 168, 129, 13), link2.x() - 2);
    placeText(m_makerLink, QStringLiteral("Here"), verdana(8, true, true), white, link2, TextRight);
    placeText(m_closeText, QStringLiteral("::[Click to close]::"), verdana(8), QColor(0xFF, 0xFF, 0x00),
              QRect(48, 200, 106, 13), TextRight);
    m_programLink->setCursor(Qt::PointingHandCursor);
    m_makerLink->setCursor(Qt::PointingHandCursor);

    // The picture and the close text close the window; the links open their
    // pages. The other texts take their clicks without doing anything, so a
    // click on them never reaches the picture.
    m_picture->setAccessibleName(QStringLiteral("Tarvinel"));
    m_picture->setAccessibleDescription(QStringLiteral("Click to close"));
    m_picture->setAccessibleRole(QAccessible::Button);
    connect(m_picture, &ClickableLabel::clicked, this, [this] { Image1Click(); });
    m_closeText->setAccessibleName(QStringLiteral("Close"));
    m_closeText->setAccessibleRole(QAccessible::Button);
    connect(m_closeText, &ClickableLabel::clicked, this, [this] { Label4Click(); });
    m_programLink->setAccessibleName(QStringLiteral("Sorami homepage"));
    m_programLink->setAccessibleDescription(QStringLiteral("Opens the program's home page in the browser"));
    m_programLink->setAccessibleRole(QAccessible::Link);
    connect(m_programLink, &ClickableLabel::clicked, this, [this] { Label5Click(); });
    m_makerLink->setAccessibleName(QStringLiteral("Tarvinel homepage"));
    m_makerLink->setAccessibleDescription(QStringLiteral("Opens the maker's home page in the browser"));
    m_makerLink->setAccessibleRole(QAccessible::Link);
    connect(m_makerLink, &ClickableLabel::clicked, this, [this] { Label6Click(); });

    move(682, 457);
}

void TForm5::FormActivate() { emit LockAsked(); }

void TForm5::FormClose() { emit Closing(); }

void TForm5::Image1Click() { close(); }

void TForm5::Label4Click() { close(); }

void TForm5::Label5Click() { homepages::OpenProgramPage(); }

void TForm5::Label6Click() { homepages::OpenMakerPage(); }

void TForm5::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}
