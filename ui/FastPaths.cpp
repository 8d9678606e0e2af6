// The program's speed work: the pieces the benchmark targets need, and their switch.
#include "ui/FastPaths.h"

#include <QApplication>
#include <QEvent>
#include <QIconEngine>
#include <QList>
#include <QPainter>
#include <QResource>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <iterator>
#include <thread>
#include <utility>

#ifdef SORAMI_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

// libjpeg's header needs stdio's FILE and size_t before it.
#include <jpeglib.h>

#include "resources/Pictures.h"

namespace fast {
namespace {

bool s_enabled = [] {
    const QByteArray plain = qgetenv("SORAMI_PLAIN_QT");
    return plain.isEmpty() || plain == "0";
}();

// --- the splash window first ---------------------------------------------------------------

void GiveWholeAppIcon();

// Longest the start-up waits for the splash window to be put on screen.
constexpr int FirstPaintWaitMs = 500;

// Watches a window for its first expose. Handling that event paints the window and hands the
// frame to the window system; a zero-delay timer started then runs once that is done.
class FirstExpose final : public QObject {
public:
    FirstExpose(QWindow* window, std::function<void()> then) : QObject(window), m_then(std::move(then))
    {
        window->installEventFilter(this);
        QTimer::singleShot(FirstPaintWaitMs, this, [this] { Run(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] { Run(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Run()
    {
        if (!m_then)
            return;
        const std::function<void()> then = std::move(m_then);
        m_then = nullptr;
        deleteLater();
        GiveWholeAppIcon();
        then();
    }

    std::function<void()> m_then;
};

// --- the icon read when asked --------------------------------------------------------------

// A QIcon given the five files of the application icon decodes all of them at once, before
// the first window is shown, though a desktop may never ask for more than one or two. This
// engine reads each the first time it is asked for. Pixmaps come from a QIcon holding the
// sizes read so far, so the choice of size, the scaling and the disabled, active and
// selected looks are Qt's own.
class AppIconEngine final : public QIconEngine {
public:
    // Offers every size, or the one of `onlySide`.
    explicit AppIconEngine(int onlySide = 0)
    {
        for (const int side : pictures::AppIconSides) {
            if (onlySide == 0 || side == onlySide)
                m_offered.append(side);
        }
    }

    QIconEngine* clone() const override { return new AppIconEngine(*this); }
    QString key() const override { return QStringLiteral("SoramiAppIcon"); }
    bool isNull() override { return false; }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        QList<QSize> sizes;
        if (mode == QIcon::Normal && state == QIcon::Off) {
            for (const int side : m_offered)
                sizes.append(QSize(side, side));
        }
        return sizes;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min({bestSide(size), size.width(), size.height()});
        return QSize(std::max(side, 0), std::max(side, 0));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        if (size.isEmpty())
            return {};
        const int side = bestSide(size);
        if (!m_read.contains(side)) {
            m_decoded.addFile(pictures::AppIconPath(side), QSize(side, side));
            m_read.append(side);
        }
        // The sizes read so far include the best one for `size`, so the held icon picks the
        // same file a QIcon holding all five would. `size` is in device pixels already.
        return m_decoded.pixmap(size, 1.0, mode, state);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
        drawn.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, drawn);
    }

private:
    // The smallest size offered with at least the area asked for; the largest when none has.
    // This is the choice a QIcon makes among the sizes it holds.
    int bestSide(const QSize& size) const
    {
        const qint64 asked = qint64(size.width()) * size.height();
        for (const int side : m_offered) {
            if (qint64(side) * side >= asked)
                return side;
        }
        return m_offered.last();
    }

    QList<int> m_offered;
    QIcon m_decoded;
    QList<int> m_read;
};

// --- one icon size first -------------------------------------------------------------------

// The size the splash window is created with: what a taskbar shows.
constexpr int FirstIconSide = 48;
static_assert(std::find(std::begin(pictures::AppIconSides), std::end(pictures::AppIconSides),
                        FirstIconSide) != std::end(pictures::AppIconSides),
              "the first icon size is one of the icon's files");

// Whether the application icon is still the first size alone.
bool s_firstIconOnly = false;

void GiveWholeAppIcon()
{
    if (!std::exchange(s_firstIconOnly, false))
        return;
    // Every window without an icon of its own takes it; on X11 the splash window's gets its
    // other sizes now.
    QApplication::setWindowIcon(AppIcon());
}

// --- the font configuration read beside the start-up ---------------------------------------

// Reads fontconfig's configuration and font caches: what Qt's font database asks for first
// (FcInit). A second call, from Qt or from a thread that comes late, finds it done; fontconfig
// allows calls from any thread.
std::thread s_fontSystem;
bool s_fontSystemStarted = false;

// --- the artwork decoded without the image plugins ----------------------------------------

// Qt finds the reader of a picture by its image plugins: it reads the metadata of each, and for
// data of no named format loads them in turn until one takes it (GIF and ICO before JPEG), each
// a library of its own with its relocations. The drawings are all JPEG files, which Qt's JPEG
// plugin decodes with libjpeg at its defaults (the accurate integer transform and the smooth
// chroma upsampling) into RGB32 at the file's resolution; the same library at the same defaults
// gives the same pixels without the plugins.

// libjpeg ends a failed decode by calling error_exit, which must not return: it jumps back into
// the function that set the jump, whose objects are all plain C, so none is skipped undestroyed.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    bool warned;
};

struct JpegDecode {
    jpeg_decompress_struct info;
    JpegErrors errors;
};

[[noreturn]] void LeaveJpeg(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

// A warning (damaged data, read on as far as it goes) leaves the file to Qt, which decodes it
// its own way and says so.
void NoteJpegWarning(j_common_ptr info, int level)
{
    if (level < 0)
        reinterpret_cast<JpegErrors*>(info->err)->warned = true;
}

// The markers Qt reads into an image beside its pixels: comments (as text), EXIF (the
// orientation) and colour profiles, among the application markers a file may carry. APP0 (JFIF)
// and APP14 (Adobe) libjpeg reads itself, as it does under Qt.
bool ReadsOtherMarkers(int marker)
{
    return marker == JPEG_COM || (marker > JPEG_APP0 && marker <= JPEG_APP0 + 15 && marker != JPEG_APP0 + 14);
}

// Reads the header and starts the decode into 32-bit pixels; false, with the decode freed, where
// libjpeg fails or the file is one to leave to Qt.
bool StartJpeg(JpegDecode& decode, const uchar* data, qint64 size)
{
    decode.info.err = jpeg_std_error(&decode.errors.manager);
    decode.errors.manager.error_exit = LeaveJpeg;
    decode.errors.manager.emit_message = NoteJpegWarning;
    decode.errors.warned = false;
    if (setjmp(decode.errors.jump)) {
        jpeg_destroy_decompress(&decode.info);
        return false;
    }
    jpeg_create_decompress(&decode.info);
    jpeg_mem_src(&decode.info, data, static_cast<unsigned long>(size));
    // Kept one byte long: enough to see that a file has them.
    for (int marker = JPEG_COM; marker >= JPEG_APP0; --marker) {
        if (ReadsOtherMarkers(marker))
            jpeg_save_markers(&decode.info, marker, 1);
    }
    if (jpeg_read_header(&decode.info, TRUE) != JPEG_HEADER_OK || decode.info.marker_list != nullptr ||
        decode.info.num_components != 3 || decode.info.jpeg_color_space != JCS_YCbCr ||
        decode.errors.warned) {
        jpeg_destroy_decompress(&decode.info);
        return false;
    }
    // Qt converts libjpeg's RGB rows to 0xffRRGGBB; libjpeg writes the same words itself, its
    // alpha byte 0xff.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    decode.info.out_color_space = JCS_EXT_BGRA;
#else
    decode.info.out_color_space = JCS_EXT_ARGB;
#endif
    jpeg_start_decompress(&decode.info);
    return true;
}

// Decodes the rows into `bits` and frees the decode; false where libjpeg fails or warns.
bool ReadJpegRows(JpegDecode& decode, uchar* bits, qsizetype bytesPerLine)
{
    if (setjmp(decode.errors.jump)) {
        jpeg_destroy_decompress(&decode.info);
        return false;
    }
    while (decode.info.output_scanline < decode.info.output_height) {
        JSAMPROW row = bits + qsizetype(decode.info.output_scanline) * bytesPerLine;
        if (jpeg_read_scanlines(&decode.info, &row, 1) != 1)
            break;
    }
    const bool allRows = decode.info.output_scanline == decode.info.output_height;
    if (allRows)
        jpeg_finish_decompress(&decode.info);
    jpeg_destroy_decompress(&decode.info);
    return allRows && !decode.errors.warned;
}

// --- a window's artwork given as it is first shown --------------------------------------------

// Runs a window's `give` from the first Show or Paint event the window gets: the Show event comes
// as the window is first shown, before it is mapped or painted; a Paint event before its
// controls are painted, when the window is drawn without being shown (grab, render). So nothing
// ever draws the window without its pictures.
class ArtworkOnShow final : public QObject {
public:
    ArtworkOnShow(QWidget* window, std::function<void()> give) : QObject(window), m_give(std::move(give))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() == QEvent::Show || event->type() == QEvent::Paint) && m_give) {
            watched->removeEventFilter(this);
            const std::function<void()> give = std::move(m_give);
            m_give = nullptr;
            deleteLater();
            give();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_give;
};

} // namespace

bool Enabled() { return s_enabled; }

void SetEnabled(bool on) { s_enabled = on; }

void ShowThen(QWidget* window, std::function<void()> then)
{
    if (!Enabled()) {
        window->show();
        then();
        return;
    }
    // The window's QWindow made first, so the watch is on before anything can expose it.
    window->winId();
    new FirstExpose(window->windowHandle(), std::move(then));
    window->show();
}

void GiveArtworkWhenShown(QWidget* window, std::function<void()> give)
{
    if (!Enabled()) {
        give();
        return;
    }
    new ArtworkOnShow(window, std::move(give));
}

QIcon AppIcon() { return Enabled() ? QIcon(new AppIconEngine) : pictures::AppIcon(); }

QIcon FirstAppIcon()
{
    if (!Enabled())
        return AppIcon();
    s_firstIconOnly = true;
    return QIcon(new AppIconEngine(FirstIconSide));
}

void StartFontSystem()
{
#ifdef SORAMI_HAVE_FONTCONFIG
    // Once per process: a program started again (the tests) finds the configuration read.
    if (!Enabled() || std::exchange(s_fontSystemStarted, true))
        return;
    s_fontSystem = std::thread([] { FcInit(); });
#endif
}

void AwaitFontSystem()
{
    if (s_fontSystem.joinable())
        s_fontSystem.join();
}

QImage Artwork(const char* resourcePath, qreal devicePixelRatio)
{
    if (Enabled() && devicePixelRatio <= 1.0) {
        if (QImage picture = DirectArtwork(resourcePath); !picture.isNull())
            return picture;
    }
    return pictures::LoadArtwork(resourcePath, devicePixelRatio);
}

QImage DirectJpeg(QByteArrayView file)
{
    if (file.isEmpty())
        return {};
    JpegDecode decode{};
    if (!StartJpeg(decode, reinterpret_cast<const uchar*>(file.data()), file.size()))
        return {};
    QImage picture(int(decode.info.output_width), int(decode.info.output_height), QImage::Format_RGB32);
    if (picture.isNull()) {
        jpeg_destroy_decompress(&decode.info);
        return {};
    }
    // The resolution as Qt's plugin sets it from the JFIF header.
    if (decode.info.density_unit == 1) {
        picture.setDotsPerMeterX(int(100. * decode.info.X_density / 2.54));
        picture.setDotsPerMeterY(int(100. * decode.info.Y_density / 2.54));
    } else if (decode.info.density_unit == 2) {
        picture.setDotsPerMeterX(int(100. * decode.info.X_density));
        picture.setDotsPerMeterY(int(100. * decode.info.Y_density));
    }
    if (!ReadJpegRows(decode, picture.bits(), picture.bytesPerLine()))
        return {};
    return picture;
}

QImage DirectArtwork(const char* resourcePath)
{
    // Read where the resource lies in the executable, not copied out first.
    const QResource file(QString::fromLatin1(resourcePath));
    if (!file.isValid() || file.compressionAlgorithm() != QResource::NoCompression || file.data() == nullptr)
        return {};
    return DirectJpeg(QByteArrayView(file.data(), file.size()));
}

} // namespace fast
