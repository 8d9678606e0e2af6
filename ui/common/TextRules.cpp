// What the edit boxes keep of the text typed or pasted into them, and how a line of text is
// fitted to the room it is shown in.
#include "ui/common/TextRules.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QValidator>

#include <algorithm>

namespace textrules {

namespace {

// Line breaks, and the tab, which a pasted table cell brings along.
bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case u'\t':
    case u'\n':
    case u'\r':
    case u'\v':
    case u'\f':
    case 0x0085:
    case 0x2028:
    case 0x2029: return true;
    default: return false;
    }
}

// Applies WholeCharacters, keeping the cursor on the same character. It never refuses a
// text: pasted text is cleaned, not turned away.
class WholeCharacterValidator final : public QValidator {
public:
    WholeCharacterValidator(bool oneLine, QObject* parent) : QValidator(parent), m_oneLine(oneLine) {}

    State validate(QString& input, int& pos) const override
    {
        const QString kept = WholeCharacters(input, m_oneLine);
        if (kept != input) {
            pos = WholeCharacters(input.left(pos), m_oneLine).size();
            // What stood before the cursor may have been joined to what follows it.
            pos = std::min<int>(pos, kept.size());
            input = kept;
        }
        return Acceptable;
    }

private:
    bool m_oneLine;
};

} // namespace

QString WholeCharacters(const QString& text, bool oneLine)
{
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                kept += c;
                kept += text.at(++i);
            }
            continue;
        }
        if (c.isLowSurrogate())
            continue;
        if (oneLine && isLineBreak(c)) {
            qsizetype end = i;
            while (end < text.size() && isLineBreak(text.at(end)))
                ++end;
            // Between two parts of the text a break becomes a space; at either end it goes.
            if (!kept.isEmpty() && end < text.size())
                kept += QLatin1Char(' ');
            i = end - 1;
            continue;
        }
        // Other control characters (NUL, U+0001, DEL, ...) have no glyph: a name would show
        // them as gaps or missing-glyph boxes.
        if (oneLine && c.category() == QChar::Other_Control)
            continue;
        kept += c;
    }
    return kept;
}

FittedText FitToRoom(const QString& text, const QFont& font, int room, qreal smallestPoints)
{
    const auto fits = [&text, room](const QFont& candidate) {
        return QFontMetrics(candidate).horizontalAdvance(text) <= room;
    };
    QFont fitted = font;
    for (qreal points = font.pointSizeF(); !fits(fitted) && points - 0.5 >= smallestPoints;) {
        points -= 0.5;
        fitted.setPointSizeF(points);
    }
    if (fits(fitted))
        return {fitted, text};
    const QString cut = QFontMetrics(fitted).elidedText(text, Qt::ElideRight, room);
    // Qt gives the ellipsis even where that alone is too wide.
    return {fitted, QFontMetrics(fitted).horizontalAdvance(cut) <= room ? cut : QString()};
}

void KeepWholeCharacters(QLineEdit* box, bool oneLine)
{
    box->setValidator(new WholeCharacterValidator(oneLine, box));
}

} // namespace textrules
