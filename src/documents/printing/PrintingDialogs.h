#pragma once

namespace qimora {

// Routes the messages and file dialogs of the report preview and designer through Prompt and
// FileChooser. Every print and export entry point of this module calls it; start-up may too.
void installPrintingDialogs();

}  // namespace qimora
