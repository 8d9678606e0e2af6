#include "Pictures.h"

#include <QFile>
#include <QIconEngine>
#include <QList>
#include <QPainter>
#include <QSysInfo>

#include <algorithm>
#include <array>
#include <iterator>

#if defined(SORAMI_HAVE_LIBJPEG)
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE declared first
#include <jpeglib.h>
#endif

namespace pictures {
namespace {

// Picture names are one to four capitals or digits; anything else (a path, a wildcard)
// must not reach the resource system.
bool isPictureName(const QString& pictureName)
{
    if (pictureName.isEmpty() || pictureName.size() > 4)
        return false;
    return std::all_of(pictureName.cbegin(), pictureName.cend(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
               (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    });
}

// A premultiplied colour over an opaque one.
QRgb overOpaque(QRgb colour, QRgb ground)
{
    const uint alpha = qAlpha(colour);
    if (alpha == 255)
        return colour;
    const uint rest = 255 - alpha;
    const auto channel = [rest](uint top, uint below) { return top + (below * rest + 127) / 255; };
    return qRgb(int(channel(uint(qRed(colour)), uint(qRed(ground)))),
                int(channel(uint(qGreen(colour)), uint(qGreen(ground)))),
                int(channel(uint(qBlue(colour)), uint(qBlue(ground)))));
}

#if defined(SORAMI_HAVE_LIBJPEG) && defined(JCS_EXTENSIONS)
// The window artwork is decoded by libjpeg itself, straight into the 32-bit format the
// windows draw from, and without Qt's image plugins: finding and loading those is most of
// what the first picture, the splash window's, costs at start-up. The decode is libjpeg's
// default, the one Qt's reader uses, so the pixels are the same.

// libjpeg reports a failure by jumping out of the decoder; the jump lands in runJpegStep.
struct JpegFailure {
    jpeg_error_mgr manager;
    std::jmp_buf landing;
};

struct JpegDecoder {
    jpeg_decompress_struct info;
    JpegFailure failure;
};

[[noreturn]] void jpegFailed(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegFailure*>(info->err)->landing, 1);
}

void jpegQuiet(j_common_ptr) {}

// Runs one step of libjpeg's; false when it failed. Nothing between here and libjpeg needs
// destroying (plain data and a closure of references only), so the jump skips nothing.
template <typename Step> bool runJpegStep(JpegDecoder& decoder, const Step& step)
{
    if (setjmp(decoder.failure.landing) != 0)
        return false;
    step();
    return true;
}

// Null when the data is no three-component JPEG or cannot be decoded.
QImage decodeJpegItself(const QByteArray& data)
{
    JpegDecoder decoder{};
    decoder.info.err = jpeg_std_error(&decoder.failure.manager);
    decoder.failure.manager.error_exit = jpegFailed;
    decoder.failure.manager.output_message = jpegQuiet;
    bool ok = runJpegStep(decoder, [&decoder] { jpeg_create_decompress(&decoder.info); });
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    const auto size = static_cast<unsigned long>(data.size());
    ok = ok && runJpegStep(decoder, [&decoder, bytes, size] {
             jpeg_mem_src(&decoder.info, bytes, size);
             jpeg_read_header(&decoder.info, TRUE);
         });
    ok = ok && decoder.info.num_components == 3;
    if (ok) {
        // Pixels as a QRgb lies in memory: blue first on a little-endian machine. The fourth
        // byte comes out 0xFF.
        decoder.info.out_color_space =
            QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRX : JCS_EXT_XRGB;
        ok = runJpegStep(decoder, [&decoder] { jpeg_start_decompress(&decoder.info); });
    }
    QImage picture;
    if (ok) {
        picture =
            QImage(int(decoder.info.output_width), int(decoder.info.output_height), QImage::Format_RGB32);
        ok = !picture.isNull() && decoder.info.output_components == 4;
    }
    if (ok) {
        uchar* const bits = picture.bits();
        const qsizetype stride = picture.bytesPerLine();
        ok = runJpegStep(decoder, [&decoder, bits, stride] {
            while (decoder.info.output_scanline < decoder.info.output_height) {
                JSAMPROW row = bits + stride * qsizetype(decoder.info.output_scanline);
                jpeg_read_scanlines(&decoder.info, &row, 1);
            }
            jpeg_finish_decompress(&decoder.info);
        });
    }
    jpeg_destroy_decompress(&decoder.info);
    return ok ? picture : QImage();
}
#endif

QImage decodeResource(const QString& path, const char* format)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray data = file.readAll();
    if (path.endsWith(QLatin1String(".jpg")))
        return DecodeJpeg(data);
    QImage picture;
    if (!picture.loadFromData(data, format)) {
        return {};
    }
    return picture;
}

constexpr int IconSides[] = {32, 48, 64, 128, 256};

// The application icon, each size read from its file the first time something asks for
// it. A plain QIcon given the five files decodes all of them at once, at start-up, though
// a desktop may never ask for more than one or two. Pixmaps come from a QIcon holding the
// sizes read so far, so scaling and the disabled, active and selected looks are Qt's own.
class AppIconEngine final : public QIconEngine {
public:
    AppIconEngine() = default;

    QIconEngine* clone() const override { return new AppIconEngine(*this); }
    QString key() const override { return QStringLiteral("SoramiAppIcon"); }
    bool isNull() override { return false; }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        QList<QSize> sizes;
        if (mode == QIcon::Normal && state == QIcon::Off) {
            for (const int side : IconSides)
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
            m_decoded.addFile(QStringLiteral(":/icons/sorami-%1.png").arg(side), QSize(side, side));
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
    // The smallest size with at least the area asked for; the largest when none has. This is
    // the choice a QIcon makes among the sizes it holds.
    static int bestSide(const QSize& size)
    {
        const qint64 asked = qint64(size.width()) * size.height();
        for (const int side : IconSides) {
            if (qint64(side) * side >= asked)
                return side;
        }
        return IconSides[std::size(IconSides) - 1];
    }

    QIcon m_decoded;
    QList<int> m_read;
};

} // namespace

QImage LoadKanaPicture(const QString& pictureName)
{
    if (!isPictureName(pictureName)) {
        return {};
    }
    return decodeResource(QStringLiteral(":/kana/%1.bmp").arg(pictureName), "BMP");
}

QImage LoadKanaPicture2x(const QString& pictureName)
{
    if (!isPictureName(pictureName)) {
        return {};
    }
    QImage picture = decodeResource(QStringLiteral(":/kana2x/%1.png").arg(pictureName), "PNG");
    picture.setDevicePixelRatio(2.0);
    return picture;
}

QImage LoadKanaPictureFor(const QString& pictureName, qreal devicePixelRatio)
{
    return devicePixelRatio > 1.0 ? LoadKanaPicture2x(pictureName) : LoadKanaPicture(pictureName);
}

QImage TransparentByBottomLeft(const QImage& picture)
{
    if (picture.isNull())
        return {};
    const QRgb key = picture.pixel(0, picture.height() - 1) | 0xFF000000u;

    if (picture.format() == QImage::Format_Indexed8) {
        // Every pixel refers to a table entry, so clearing the entries of the key colour
        // clears exactly the pixels of it, whichever entries they use. The pixels are looked
        // up straight into the premultiplied format a pixmap keeps, so turning the result
        // into a pixmap copies nothing and converts nothing.
        // A table of its own on the stack: the compiler knows no pixel written can change it.
        std::array<QRgb, 256> colours{};
        const QList<QRgb> table = picture.colorTable();
        for (qsizetype i = 0; i < std::min<qsizetype>(table.size(), 256); ++i) {
            const QRgb entry = table[i];
            colours[std::size_t(i)] = (entry | 0xFF000000u) == key ? qRgba(0, 0, 0, 0) : qPremultiply(entry);
        }
        QImage image(picture.size(), QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return {};
        image.setDevicePixelRatio(picture.devicePixelRatio());
        const int width = picture.width();
        const int height = picture.height();
        const qsizetype inStride = picture.bytesPerLine();
        const qsizetype outStride = image.bytesPerLine();
        const uchar* in = picture.constBits();
        uchar* out = image.bits();
        for (int y = 0; y < height; ++y, in += inStride, out += outStride) {
            auto* line = reinterpret_cast<QRgb*>(out);
            for (int x = 0; x < width; ++x)
                line[x] = colours[in[x]];
        }
        return image;
    }

    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const int width = image.width();
    const int height = image.height();
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if ((line[x] | 0xFF000000u) == key)
                line[x] = 0;
        }
    }
    return image;
}

QImage OverGroundByBottomLeft(const QImage& picture, const QImage& ground, QPoint at)
{
    if (picture.isNull() || ground.isNull() ||
        !qFuzzyCompare(picture.devicePixelRatio(), ground.devicePixelRatio()))
        return {};
    const QRect part(at, picture.size());
    if (!ground.rect().contains(part))
        return {};
    // Window artwork is decoded opaque, 32 bits a pixel, and read where it lies; any other
    // ground is converted, the part under the picture only.
    QImage below = ground;
    QPoint from = at;
    if (below.format() != QImage::Format_RGB32 && below.format() != QImage::Format_ARGB32_Premultiplied) {
        below = ground.copy(part).convertToFormat(QImage::Format_RGB32);
        from = QPoint(0, 0);
    }

    QImage image(picture.size(), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    image.setDevicePixelRatio(picture.devicePixelRatio());
    const QRgb key = picture.pixel(0, picture.height() - 1) | 0xFF000000u;
    const int width = picture.width();
    const int height = picture.height();
    const auto groundLine = [&below, from](int y) {
        return reinterpret_cast<const QRgb*>(below.constScanLine(from.y() + y)) + from.x();
    };

    if (picture.format() == QImage::Format_Indexed8) {
        // Each table entry is looked at once, before the pixels are walked, into what a
        // pixel of it takes from the ground (the low 24 bits for the key colour, whichever
        // entries hold it, nothing for any other) and what it adds (the opaque alpha for the
        // key colour, its own premultiplied colour for any other). Pixel by pixel that is one
        // look-up and no branch: the glyph's edges would make a branch hard to foresee. The
        // two halves share one 64-bit entry, which no pixel written can be mistaken for.
        std::array<quint64, 256> entries{};
        std::array<bool, 256> blended{};
        bool anyBlended = false;
        const QList<QRgb> table = picture.colorTable();
        for (qsizetype i = 0; i < std::min<qsizetype>(table.size(), 256); ++i) {
            const QRgb colour = table[i];
            const bool isKey = (colour | 0xFF000000u) == key;
            const QRgb adds = isKey ? 0xFF000000u : qPremultiply(colour);
            const QRgb takes = isKey ? 0x00FFFFFFu : 0u;
            entries[std::size_t(i)] = (quint64(takes) << 32) | adds;
            // A colour less than opaque is blended over the ground afterwards.
            blended[std::size_t(i)] = !isKey && qAlpha(colour) != 255;
            anyBlended = anyBlended || blended[std::size_t(i)];
        }
        for (int y = 0; y < height; ++y) {
            const uchar* in = picture.constScanLine(y);
            const QRgb* under = groundLine(y);
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const quint64 entry = entries[in[x]];
                out[x] = QRgb(entry) | (under[x] & QRgb(entry >> 32));
            }
            if (anyBlended) {
                for (int x = 0; x < width; ++x) {
                    if (blended[in[x]])
                        out[x] = overOpaque(QRgb(entries[in[x]]), under[x] | 0xFF000000u);
                }
            }
        }
        return image;
    }

    const QImage top = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(top.constScanLine(y));
        const QRgb* under = groundLine(y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            out[x] = (in[x] | 0xFF000000u) == key ? under[x] | 0xFF000000u
                                                  : overOpaque(qPremultiply(in[x]), under[x]);
    }
    return image;
}

QImage DecodeJpeg(const QByteArray& data)
{
#if defined(SORAMI_HAVE_LIBJPEG) && defined(JCS_EXTENSIONS)
    if (QImage picture = decodeJpegItself(data); !picture.isNull())
        return picture;
#endif
    // Qt's reader, for what libjpeg was not asked to decode here (and where it is missing).
    QImage picture;
    if (!picture.loadFromData(data, "JPEG"))
        return {};
    return picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
}

QString Artwork2xPath(const char* resourcePath)
{
    QString path = QString::fromLatin1(resourcePath);
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot > path.lastIndexOf(QLatin1Char('/'))) {
        path.truncate(dot);
    }
    return path + QLatin1String("@2x.png");
}

QImage LoadArtwork(const char* resourcePath, qreal devicePixelRatio)
{
    if (devicePixelRatio > 1.0) {
        QImage picture = decodeResource(Artwork2xPath(resourcePath), "PNG");
        if (!picture.isNull()) {
            picture.setDevicePixelRatio(2.0);
            return picture;
        }
    }
    return decodeResource(QString::fromLatin1(resourcePath), nullptr);
}

QIcon AppIcon() { return QIcon(new AppIconEngine); }

} // namespace pictures
