// The program's entry: pick the window system, then start the program.
#include <QApplication>

#include "ui/Startup.h"
#include "ui/desktop/DisplayChoice.h"

int main(int argc, char* argv[])
{
    if (!display::Prepare())
        return 1;
    Program program; // the quiz state comes first and goes last
    QApplication app(argc, argv);
    display::Started();
    program.Start(app);
    const int code = QApplication::exec();
    program.Finish();
    return code;
}
