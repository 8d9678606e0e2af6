// Whether the desktop makes the program's windows active at all.
#include "ui/desktop/Activation.h"

#include <utility>

#include "ui/desktop/X11Desktop.h"

namespace activation {

namespace {

std::function<bool()>& answerInstead()
{
    static std::function<bool()> s_answer;
    return s_answer;
}

} // namespace

bool DesktopActivatesWindows()
{
    if (answerInstead())
        return answerInstead()();
    return !x11::Active() || x11::WindowManagerKeepsActiveWindow();
}

void SetDesktopAnswer(std::function<bool()> answer) { answerInstead() = std::move(answer); }

} // namespace activation
