#include <QApplication>

#include "Startup.h"

int main(int argc, char* argv[])
{
    Program program; // the quiz state comes first and goes last
    QApplication app(argc, argv);
    program.Start(app);
    const int code = QApplication::exec();
    program.Finish();
    return code;
}
