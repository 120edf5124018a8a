#pragma once

namespace qimora {
class Tform1;
}
using qimora::Tform1;

namespace qimora {

// Start-up after the single-instance check: the title, the data module, the main window with its
// sign-in and the long-lived windows, in the program folder that QIMORA_HOME (or --home) names.
// Returns nullptr when the sign-in is cancelled.
Tform1 *startUp();

}  // namespace qimora
