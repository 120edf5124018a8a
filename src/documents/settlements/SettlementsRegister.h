#pragma once

namespace qimora {

// The settlement windows: Tskd, Tfkd, TSRD, TZCD, TCZD and TDXJFD, by their menu entries.
void registerSettlementWindows();

}  // namespace qimora
