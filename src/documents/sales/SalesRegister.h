#pragma once

namespace qimora {

// Registers the sales window (YW_XSD), the sales return (YW_XTD) and the purchase return
// (YW_THD) with the main window.
void registerSalesWindows();

}  // namespace qimora
