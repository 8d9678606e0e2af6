/*
 * Paints the kana chart as one image: a fitted title, an upper block of eleven rows under a header
 * row, and a lower block of five rows. Both blocks share one set of column extents, while their
 * row heights come from spreading the rows over a fixed span of pixels. For each row the header
 * cell is filled first, then its five entry cells, and the grid is ruled over the finished block,
 * because the cell fills would otherwise cover the lines. The helpers set the painter's pen and
 * brush as they go and do not restore them, so each drawing step sets what it needs.
 */
#include "tools/artwork/ChartArt.h"

#include "tools/artwork/Fonts.h"
#include "tools/artwork/Paint.h"

#include <QPainter>

#include <array>

namespace artwork {
namespace {

const QColor Ground(0xff, 0xc8, 0x8d);
const QColor Orange(0xf5, 0x7f, 0x39);
const QColor LightOrange(0xfa, 0xcd, 0x68);
const QColor Empty(0xe9, 0xae, 0x72);
const QColor GridLine(0x9a, 0x9a, 0x9a);
const QColor Text(0x3c, 0x3c, 0x3c);

struct Entry {
    const char* romaji; // nullptr: an empty cell
    const char* hiragana;
    const char* katakana;
};

// The cells stand in the order A, I, U, E, O; cell c is drawn in column c + 1, since column 0
// holds the header. A header of "-" is drawn as a bar, not as text.
struct ChartRow {
    const char* header;
    std::array<Entry, 5> cells;
};

constexpr Entry NoEntry{nullptr, nullptr, nullptr};

// DrawKanaChart repeats the row count as a plain 11, both in its loop and in its rowEdge calls, so
// a row added here has to be added there too.
constexpr std::array<ChartRow, 11> Upper{{
    {"-", {{{"a", "あ", "ア"}, {"i", "い", "イ"}, {"u", "う", "ウ"}, {"e", "え", "エ"}, {"o", "お", "オ"}}}},
    {"K",
     {{{"ka", "か", "カ"}, {"ki", "き", "キ"}, {"ku", "く", "ク"}, {"ke", "け", "ケ"}, {"ko", "こ", "コ"}}}},
    {"S",
     {{{"sa", "さ", "サ"}, {"shi", "し", "シ"}, {"su", "す", "ス"}, {"se", "せ", "セ"}, {"so", "そ", "ソ"}}}},
    {"T",
     {{{"ta", "た", "タ"},
       {"chi", "ち", "チ"},
       {"tsu", "つ", "ツ"},
       {"te", "て", "テ"},
       {"to", "と", "ト"}}}},
    {"N",
     {{{"na", "な", "ナ"}, {"ni", "に", "ニ"}, {"nu", "ぬ", "ヌ"}, {"ne", "ね", "ネ"}, {"no", "の", "ノ"}}}},
    {"H",
     {{{"ha", "は", "ハ"}, {"hi", "ひ", "ヒ"}, {"fu", "ふ", "フ"}, {"he", "へ", "ヘ"}, {"ho", "ほ", "ホ"}}}},
    {"M",
     {{{"ma", "ま", "マ"}, {"mi", "み", "ミ"}, {"mu", "む", "ム"}, {"me", "め", "メ"}, {"mo", "も", "モ"}}}},
    {"Y", {{{"ya", "や", "ヤ"}, NoEntry, {"yu", "ゆ", "ユ"}, NoEntry, {"yo", "よ", "ヨ"}}}},
    {"R",
     {{{"ra", "ら", "ラ"}, {"ri", "り", "リ"}, {"ru", "る", "ル"}, {"re", "れ", "レ"}, {"ro", "ろ", "ロ"}}}},
    {"W", {{{"wa", "わ", "ワ"}, NoEntry, NoEntry, NoEntry, {"o", "を", "ヲ"}}}},
    {"-", {{{"n", "ん", "ン"}, NoEntry, NoEntry, NoEntry, NoEntry}}},
}};

// The count of 5 is likewise repeated in DrawKanaChart's loop and rowEdge calls for the lower
// block.
constexpr std::array<ChartRow, 5> Lower{{
    {"G",
     {{{"ga", "が", "ガ"}, {"gi", "ぎ", "ギ"}, {"gu", "ぐ", "グ"}, {"ge", "げ", "ゲ"}, {"go", "ご", "ゴ"}}}},
    {"Z",
     {{{"za", "ざ", "ザ"}, {"ji", "じ", "ジ"}, {"zu", "ず", "ズ"}, {"ze", "ぜ", "ゼ"}, {"zo", "ぞ", "ゾ"}}}},
    {"D",
     {{{"da", "だ", "ダ"}, {"ji", "ぢ", "ヂ"}, {"zu", "づ", "ヅ"}, {"de", "で", "デ"}, {"do", "ど", "ド"}}}},
    {"B",
     {{{"ba", "ば", "バ"}, {"bi", "び", "ビ"}, {"bu", "ぶ", "ブ"}, {"be", "べ", "ベ"}, {"bo", "ぼ", "ボ"}}}},
    {"P",
     {{{"pa", "ぱ", "パ"}, {"pi", "ぴ", "ピ"}, {"pu", "ぷ", "プ"}, {"pe", "ぺ", "ペ"}, {"po", "ぽ", "ポ"}}}},
}};

// Column extents, both ends inclusive: the row headers, then A, I, U, E, O.
constexpr std::array<std::array<int, 2>, 6> Columns{
    {{5, 48}, {49, 197}, {198, 346}, {347, 494}, {495, 643}, {644, 792}}};

// Row boundaries spread over a block: `count` rows from `top` to `bottom` inclusive.
int rowEdge(int top, int bottom, int count, int index)
{
    // Adding count / 2 before the integer division rounds to the nearest pixel, so the spare
    // pixels are spread over the rows. For 71 to 404 in eleven rows the span is 334: index 1 gives
    // 71 + 339 / 11 = 101, and index 11 gives 405, one past the bottom, which serves as the last
    // row's nextTop.
    return top + ((bottom - top + 1) * index + count / 2) / count;
}

QRectF cellRect(int column, int top, int nextTop)
{
    const auto& extent = Columns[static_cast<std::size_t>(column)];
    // The column's end is inclusive, hence the + 1, while nextTop is exclusive. Column 0 becomes
    // 44 wide and ends at x = 49, exactly where column 1 starts, so neighbouring fills meet
    // without a gap.
    return QRectF(extent[0], top, extent[1] - extent[0] + 1, nextTop - top);
}

// Scales the outline so that its ink, not its font size, is inkHeight tall, and centres that ink
// in the box. The outline must have some height, as it is the divisor. The transform acts on
// points in the reverse order of the calls: ink centre to the origin, scale, then move to the box
// centre.
void drawCentred(QPainter& p, const QPainterPath& natural, const QRectF& box, double inkHeight)
{
    const QRectF ink = natural.boundingRect();
    const double factor = inkHeight / ink.height();
    QTransform t;
    t.translate(box.center().x(), box.center().y());
    t.scale(factor, factor);
    t.translate(-ink.center().x(), -ink.center().y());
    p.drawPath(t.map(natural));
}

void drawHeader(QPainter& p, const Fonts& fonts, const QRectF& cell, const QString& text, const QColor& fill)
{
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRect(cell);
    p.setBrush(Text);
    if (text == QLatin1String("-")) {
        // The dash is a fixed 12 by 2.4 bar because drawCentred scales by height: a flat hyphen
        // stretched to 12 units tall would become far too wide for the cell.
        p.drawRect(QRectF(cell.center().x() - 6, cell.center().y() - 1.2, 12, 2.4));
    } else {
        QPainterPath letter;
        letter.addText(0, 0, fonts.sans(100, true), text);
        drawCentred(p, letter, cell, 12.0);
    }
}

void drawEntry(QPainter& p, const Fonts& fonts, const QRectF& cell, const Entry& entry)
{
    p.setPen(Qt::NoPen);
    // Only romaji is tested, so it alone marks a cell as empty; the return keeps the null kana
    // pointers of NoEntry from being read.
    if (entry.romaji == nullptr) {
        p.setBrush(Empty);
        p.drawRect(cell);
        return;
    }
    p.setBrush(Qt::white);
    p.drawRect(cell);
    const double third = cell.width() / 3.0;
    p.setBrush(Text);
    // Romaji sit on a common baseline, left in the cell.
    p.setFont(fonts.sans(14));
    // drawText takes its colour from the pen, whereas the kana below are filled paths coloured by
    // the brush. The pen is switched off again afterwards so that their outlines are not stroked
    // and thickened.
    p.setPen(Text);
    p.drawText(QPointF(cell.left() + 14, cell.center().y() + 5), QString::fromLatin1(entry.romaji));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1a, 0x1a, 0x1a));
    for (int i = 0; i < 2; ++i) {
        const QString kana = QString::fromUtf8(i == 0 ? entry.hiragana : entry.katakana);
        QPainterPath glyph;
        glyph.addText(0, 0, fonts.serifBold(21), kana);
        // Every kana on the same em box so small ones stay small, centred in its third.
        QPainterPath box;
        // The offset is measured on あ for every kana, so each glyph keeps its own size and its
        // place relative to the baseline instead of being centred on its own ink.
        box.addText(0, 0, fonts.serifBold(21), QStringLiteral("あ"));
        const QRectF em = box.boundingRect();
        const QRectF slot(cell.left() + third * (i + 1), cell.top(), third, cell.height());
        QTransform t;
        // The slots are the middle and right thirds of the cell, nudged left by 4 and 10. In a
        // cell 149 wide starting at x = 49 the slot centres are 123.5 and about 173.2, so the
        // hiragana is centred near 119.5 and the katakana near 163.2.
        t.translate(slot.center().x() - em.center().x() - (i == 0 ? 4 : 10),
                    slot.center().y() - em.center().y());
        p.drawPath(t.map(glyph));
    }
}

void drawGridLines(QPainter& p, int top, int bottom, const std::vector<int>& rowTops)
{
    p.setPen(QPen(GridLine, 1.0));
    p.setBrush(Qt::NoBrush);
    for (const auto& extent : Columns) {
        // The half-pixel offset puts a line of width 1 on pixel centres, so at scale 1 it fills
        // one pixel column instead of smearing over two. This loop rules the left side of each
        // column; the line after it closes the right side of the last one.
        p.drawLine(QPointF(extent[0] + 0.5, top + 0.5), QPointF(extent[0] + 0.5, bottom + 0.5));
    }
    p.drawLine(QPointF(Columns.back()[1] + 0.5, top + 0.5), QPointF(Columns.back()[1] + 0.5, bottom + 0.5));
    for (int y : rowTops) {
        p.drawLine(QPointF(Columns.front()[0] + 0.5, y + 0.5), QPointF(Columns.back()[1] + 0.5, y + 0.5));
    }
    p.drawLine(QPointF(Columns.front()[0] + 0.5, bottom + 0.5),
               QPointF(Columns.back()[1] + 0.5, bottom + 0.5));
}

} // namespace

QImage DrawKanaChart(const Fonts& fonts, double scale)
{
    Canvas canvas(800, 596, scale, Ground);
    QPainter& p = canvas.painter();

    p.setPen(Qt::NoPen);
    p.setBrush(Text);
    p.drawPath(fittedText(QStringLiteral("RŌMAJI, HIRAGANA and KATAKANA"), fonts.sans(100, true),
                          QRectF(186.15, 16.15, 423.7, 18.7)));

    // Upper block: header row, then eleven rows.
    const QStringList columnNames{QStringLiteral("A"), QStringLiteral("I"), QStringLiteral("U"),
                                  QStringLiteral("E"), QStringLiteral("O")};
    const QRectF corner = cellRect(0, 40, 71);
    QPolygonF upperRight;
    // The two triangles share the diagonal from top left to bottom right and so fill the corner
    // cell between them. They rely on the pen still being off from the title.
    upperRight << corner.topLeft() << corner.topRight() << corner.bottomRight();
    QPolygonF lowerLeft;
    lowerLeft << corner.topLeft() << corner.bottomRight() << corner.bottomLeft();
    p.setBrush(QColor(0xc2, 0x5a, 0x1a));
    p.drawPolygon(upperRight);
    p.setBrush(QColor(0xb4, 0xa8, 0x32));
    p.drawPolygon(lowerLeft);
    for (int c = 0; c < 5; ++c) {
        drawHeader(p, fonts, cellRect(c + 1, 40, 71), columnNames[c], c % 2 == 0 ? Orange : LightOrange);
    }
    // Starts with 40, the top of the header row, so that drawGridLines also rules the line above
    // the column letters; the loop then adds the eleven row tops.
    std::vector<int> upperTops{40};
    for (int r = 0; r < 11; ++r) {
        const int top = rowEdge(71, 404, 11, r);
        const int next = rowEdge(71, 404, 11, r + 1);
        upperTops.push_back(top);
        const ChartRow& row = Upper[static_cast<std::size_t>(r)];
        drawHeader(p, fonts, cellRect(0, top, next), QString::fromLatin1(row.header),
                   r % 2 == 0 ? LightOrange : Orange);
        for (int c = 0; c < 5; ++c) {
            drawEntry(p, fonts, cellRect(c + 1, top, next), row.cells[static_cast<std::size_t>(c)]);
        }
    }
    drawGridLines(p, 40, 404, upperTops);
    // Drawn last so that it covers the seam between the two corner triangles.
    p.setPen(QPen(GridLine, 1.0));
    p.drawLine(QPointF(corner.left(), corner.top()), QPointF(corner.right(), corner.bottom()));

    // Lower block: five rows of the voiced and half-voiced kana.
    std::vector<int> lowerTops;
    for (int r = 0; r < 5; ++r) {
        const int top = rowEdge(437, 589, 5, r);
        const int next = rowEdge(437, 589, 5, r + 1);
        lowerTops.push_back(top);
        const ChartRow& row = Lower[static_cast<std::size_t>(r)];
        drawHeader(p, fonts, cellRect(0, top, next), QString::fromLatin1(row.header),
                   r % 2 == 0 ? Orange : LightOrange);
        for (int c = 0; c < 5; ++c) {
            drawEntry(p, fonts, cellRect(c + 1, top, next), row.cells[static_cast<std::size_t>(c)]);
        }
    }
    drawGridLines(p, 437, 589, lowerTops);
    return canvas.finish();
}

} // namespace artwork
