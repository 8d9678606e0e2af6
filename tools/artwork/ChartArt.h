#pragma once

#include <QImage>

namespace artwork {

class Fonts;

// The help window's reference chart of romaji, hiragana and katakana, 800 x 596 at scale 1.
QImage DrawKanaChart(const Fonts& fonts, double scale);

} // namespace artwork
