// The home pages the program links to, and the one way they are opened.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// The two home pages the program links to, defined once.
namespace homepages {

// Shown in full (scheme and host) by the splash link.
inline const QString MakerAddress = QStringLiteral("https://tarvinel.example");
// The about window shows the program's host name alone.
inline const QString ProgramAddress = QStringLiteral("https://sorami.example");

QString ProgramHost();

// Opens a home page (the address with a trailing slash) in the desktop's
// browser. A page that cannot be opened fails silently.
void OpenMakerPage();
void OpenProgramPage();

// Test seam: replaces the desktop call; an empty function restores it.
void SetOpener(std::function<bool(const QUrl&)> opener);

} // namespace homepages
