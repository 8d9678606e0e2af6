#pragma once

#include <QImage>

namespace artwork {

class Fonts;

// Each returns the finished picture at `scale` times its size in the windows.
QImage DrawSplashPicture(const Fonts& fonts, double scale);     // 328 x 176
QImage DrawSetupBackground(const Fonts& fonts, double scale);   // 482 x 324
QImage DrawStartPlaque(const Fonts& fonts, double scale);       // 40 x 135
QImage DrawQuizBackground(const Fonts& fonts, double scale);    // 484 x 320
QImage DrawCorrectVerdict(const Fonts& fonts, double scale);    // 143 x 44
QImage DrawMistakeVerdict(const Fonts& fonts, double scale);    // 146 x 45
QImage DrawHiraganaBadge(const Fonts& fonts, double scale);     // 30 x 28
QImage DrawKatakanaBadge(const Fonts& fonts, double scale);     // 30 x 28
QImage DrawResultsBackground(const Fonts& fonts, double scale); // 484 x 323
QImage DrawAboutPicture(const Fonts& fonts, double scale);      // 206 x 226

} // namespace artwork
