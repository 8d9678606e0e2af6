// Opening the home pages in the desktop's browser, or through a test's stand-in.
#include "ui/common/HomePages.h"

#include <QDesktopServices>

namespace homepages {
namespace {

std::function<bool(const QUrl&)>& opener()
{
    static std::function<bool(const QUrl&)> s_opener;
    return s_opener;
}

void open(const QString& address)
{
    const QUrl url(address + QLatin1Char('/'));
    // The result is deliberately not examined: no browser means no page, nothing more.
    if (opener())
        (void)opener()(url);
    else
        (void)QDesktopServices::openUrl(url);
}

} // namespace

QString ProgramHost() { return QUrl(ProgramAddress).host(); }

void OpenMakerPage() { open(MakerAddress); }
void OpenProgramPage() { open(ProgramAddress); }

void SetOpener(std::function<bool(const QUrl&)> fn) { opener() = std::move(fn); }

} // namespace homepages
