// The splash window: the opening picture, the maker's link and the hand-over to setup.
#include "ui/windows/Unit7.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPixmap>
#include <QShowEvent>
#include <QTimer>

#include "resources/Pictures.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/HomePages.h"
#include "ui/common/WindowLook.h"
#include "ui/desktop/Placement.h"
#include "ui/desktop/ScreenFit.h"
#include "ui/desktop/WindowSystem.h"

TForm7::TForm7(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_picture(new ClickableLabel(this)), m_credit(new QLabel(this)), m_makerLink(new ClickableLabel(this)),
      m_handOverTimer(new QTimer(this)), m_unactivatedHandOver(new QTimer(this))
{
    setObjectName(QStringLiteral("Form7"));
    setWindowTitle(look::WindowCaption);

    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setAccessibleName(QStringLiteral("Tarvinel"));
    // The picture's own size.
    m_picture->setGeometry(0, 0, 328, 176);
    look::GiveClippedArtwork(this, m_picture, pictures::SplashPicture);
    setFixedSize(m_picture->size());
    screenfit::FitToScreen(this);
    // Borderless, so the window is its picture: centring it needs no frame.
    placement::CentreOuter(this);

    m_credit->setObjectName(QStringLiteral("Label1"));
    m_credit->move(32, 104);

    m_makerLink->setObjectName(QStringLiteral("Label2"));
    m_makerLink->setCursor(Qt::PointingHandCursor);
    m_makerLink->move(72, 136);
    m_makerLink->setAccessibleName(QStringLiteral("Tarvinel homepage"));
    m_makerLink->setAccessibleDescription(QStringLiteral("Opens the maker's home page in the browser"));
    m_makerLink->setAccessibleRole(QAccessible::Link);
    connect(m_makerLink, &ClickableLabel::clicked, this, [this] { Label2Click(); });
    // The texts come with WriteTexts().

    m_handOverTimer->setObjectName(QStringLiteral("Timer1"));
    m_handOverTimer->setInterval(5000);
    // Qt's default coarse timers may fire up to 5 % early: the hand-over comes at five seconds,
    // not at 4.75.
    m_handOverTimer->setTimerType(Qt::PreciseTimer);
    connect(m_handOverTimer, &QTimer::timeout, this, [this] { Timer1Timer(); });

    m_unactivatedHandOver->setObjectName(QStringLiteral("HandOverWithoutActivation"));
    m_unactivatedHandOver->setSingleShot(true);
    m_unactivatedHandOver->setInterval(m_handOverTimer->interval());
    m_unactivatedHandOver->setTimerType(Qt::PreciseTimer);
    connect(m_unactivatedHandOver, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

void TForm7::WriteTexts()
{
    m_credit->setText(QStringLiteral("Developed by Tarvinel"));
    m_credit->setFont(look::Verdana(14, true));
    look::SetTextColour(m_credit, QColor(0xDD, 0x6F, 0x00));
    m_credit->adjustSize();

    m_makerLink->setText(homepages::MakerAddress);
    QFont linkFont = look::Verdana(12);
    linkFont.setUnderline(true);
    m_makerLink->setFont(linkFont);
    look::SetTextColour(m_makerLink, QColor(0xFF, 0x80, 0x00));
    m_makerLink->adjustSize();
}

void TForm7::FormActivate()
{
    // A timer that is already counting goes on counting: a later activation
    // must not delay the hand-over.
    if (!m_handOverTimer->isActive())
        m_handOverTimer->start();
    m_unactivatedHandOver->stop();
}

void TForm7::Timer1Timer()
{
    emit HandOverAsked();
    m_handOverTimer->stop();
    m_unactivatedHandOver->stop();
}

void TForm7::Label2Click() { homepages::OpenMakerPage(); }

void TForm7::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // On a desktop that never activates a window the learner must not wait on the splash for
    // ever: there it counts from its showing (an activation that comes after all counts from
    // itself). A desktop that only left the focus with another program activates the splash
    // once the learner clicks it, and the hand-over waits for that.
    if (!event->spontaneous() && !m_handOverTimer->isActive() && !m_unactivatedHandOver->isActive() &&
        !desktop::Current().ActivatesWindows())
        m_unactivatedHandOver->start();
}

void TForm7::closeEvent(QCloseEvent* event)
{
    event->accept();
    // exit(), not quit(): quit() would first close every other window and run
    // their close handlers, which must not run when the program ends.
    QCoreApplication::exit(0);
}
