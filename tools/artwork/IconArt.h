#pragma once

#include <QImage>

namespace artwork {

class Fonts;

// The application icon at `side` x `side` pixels with alpha: a bold slanted white S with a
// soft dark shadow on a transparent ground.
QImage DrawAppIcon(const Fonts& fonts, int side);

} // namespace artwork
