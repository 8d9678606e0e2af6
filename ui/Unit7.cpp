#include "Unit7.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPixmap>
#include <QShowEvent>
#include <QTimer>

#include "ClickableLabel.h"
#include "HomePages.h"
#include "Pictures.h"
#include "Placement.h"
#include "Unit1.h"
#include "WindowLook.h"
#include "WindowProtocol.h"

TForm7::TForm7(WindowProtocol& protocol, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_protocol(protocol),
      m_image1(new ClickableLabel(this)), m_label1(new QLabel(this)), m_label2(new ClickableLabel(this)),
      m_timer1(new QTimer(this)), m_unactivatedHandOver(new QTimer(this))
{
    setObjectName(QStringLiteral("Form7"));
    setWindowTitle(look::WindowCaption);

    const QPixmap splash = look::Artwork(pictures::SplashPicture);
    m_image1->setObjectName(QStringLiteral("Image1"));
    look::ShowClipped(m_image1, splash);
    m_image1->setGeometry(QRect(QPoint(0, 0), splash.isNull() ? QSize(328, 176) : look::LogicalSize(splash)));
    setFixedSize(m_image1->size());
    look::MarkCoveredByPicture(m_image1);
    // Borderless, so the window is its picture: centring it needs no frame.
    placement::CentreOuter(this);

    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setText(QStringLiteral("Developed by Tarvinel"));
    m_label1->setFont(look::Verdana(14, true));
    look::SetTextColour(m_label1, QColor(0xDD, 0x6F, 0x00));
    m_label1->move(32, 104);
    m_label1->adjustSize();

    m_label2->setObjectName(QStringLiteral("Label2"));
    m_label2->setText(homepages::MakerAddress);
    QFont linkFont = look::Verdana(12);
    linkFont.setUnderline(true);
    m_label2->setFont(linkFont);
    look::SetTextColour(m_label2, QColor(0xFF, 0x80, 0x00));
    m_label2->setCursor(Qt::PointingHandCursor);
    m_label2->move(72, 136);
    m_label2->adjustSize();
    m_label2->setClickHandler([this] { Label2Click(); });

    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(5000);
    connect(m_timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    m_unactivatedHandOver->setObjectName(QStringLiteral("HandOverWithoutActivation"));
    m_unactivatedHandOver->setSingleShot(true);
    m_unactivatedHandOver->setInterval(m_timer1->interval());
    connect(m_unactivatedHandOver, &QTimer::timeout, this, [this] { Timer1Timer(); });

    protocol.WatchActivation(this, [this] { FormActivate(); });
}

void TForm7::FormActivate()
{
    // A timer that is already counting goes on counting: a later activation
    // must not delay the hand-over.
    if (!m_timer1->isActive())
        m_timer1->start();
    m_unactivatedHandOver->stop();
}

void TForm7::Timer1Timer()
{
    // Setup first, then hide: one of the two windows is visible at every moment.
    m_protocol.ShowActive(m_protocol.Windows().Form1);
    hide();
    m_timer1->stop();
    m_unactivatedHandOver->stop();
}

void TForm7::Label2Click() { homepages::OpenMakerPage(); }

void TForm7::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Some desktops never activate a new window (no window manager, some compositors' X
    // servers); the learner must not wait on the splash for ever there. Where the activation
    // comes, the hand-over counts from it as usual.
    if (!event->spontaneous() && !m_timer1->isActive() && !m_unactivatedHandOver->isActive())
        m_unactivatedHandOver->start();
}

void TForm7::closeEvent(QCloseEvent* event)
{
    event->accept();
    // exit(), not quit(): quit() would first close every other window and run
    // their close handlers, which must not run when the program ends.
    QCoreApplication::exit(0);
}
