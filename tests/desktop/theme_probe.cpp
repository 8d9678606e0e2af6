// A plain Qt program that tells what a desktop hands to programs that keep its palette: the
// lightness (0..255) of the window colour it gets, and whether Qt's GTK 3 platform theme is
// installed at all. The look check runs it to show that the dark desktop it compares
// against really is dark.
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QPalette>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const bool gtk3 = QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                                        QStringLiteral("/platformthemes/libqgtk3.so"));
    std::printf("window=%d gtk3=%s\n", QGuiApplication::palette().color(QPalette::Window).lightness(),
                gtk3 ? "present" : "missing");
    return 0;
}
