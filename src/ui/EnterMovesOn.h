#pragma once

#include <functional>

class QWidget;

namespace qimora {

// Enter (without Ctrl, Alt or Shift) in `control` moves the focus on to the next control of
// `form` in the tab order, counted from `control` itself, not from whichever control the form
// last focused (while a window is still being activated that may be another one). `before` runs
// first (a query on the last box of a range). An open combo-box list keeps its Enter.
void enterMovesOn(QWidget *form, QWidget *control, std::function<void()> before = {});

}  // namespace qimora
