// The six windows of the run, by the names they go by.
#pragma once

class QWidget;
class TForm1;
class TForm2;
class TForm3;
class TForm5;
class TForm6;
class TForm7;

// The six windows of the run, filled at start-up; the windows live until the program
// ends. The windows do not reach one another, nor the coordinator (WindowProtocol): each says
// what it wants with a signal, which start-up connects to the coordinator, and the coordinator
// knows them only as the parts they play (AsWidgets). The typed members are for start-up, where
// the connections are made, and the tests.
struct WindowSet {
    TForm7* Form7 = nullptr; // splash, the main window
    TForm1* Form1 = nullptr; // setup
    TForm2* Form2 = nullptr; // quiz
    TForm3* Form3 = nullptr; // help
    TForm5* Form5 = nullptr; // about
    TForm6* Form6 = nullptr; // results

    // The same windows as the parts they play, for what needs no more of them than a widget
    // (the coordinator); filled together with the members above.
    struct Roles {
        QWidget* Splash = nullptr;
        QWidget* Setup = nullptr;
        QWidget* Quiz = nullptr;
        QWidget* Help = nullptr;
        QWidget* About = nullptr;
        QWidget* Results = nullptr;
    } AsWidgets;
};
