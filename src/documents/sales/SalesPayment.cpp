/*
 * Pure cash arithmetic on optional amounts, with no state.
 */
#include "documents/sales/SalesPayment.h"

#include <cmath>

namespace qimora {

double SalesPayment::cents(double value) {
    const double r = std::nearbyint(value * 100.0) / 100.0;
    return r == 0 ? 0.0 : r;  // no "-0.00"
}

PaymentSplit SalesPayment::split(double due, std::optional<double> cash) {
    // Due 87.50 and cash 100 give d = -12.50, so the change is 12.50 and nothing stays open; cash
    // 50 leaves 37.50 open.
    const double d = cents(cash ? due - *cash : due);
    if (d >= 0)
        return {0.0, d};
    return {-d, 0.0};
}

std::optional<double> SalesPayment::onEnter(std::optional<double> due, std::optional<double> cash) {
    if (!due)
        return 0.0;
    if (!cash)
        return due;
    return cash;
}

double SalesPayment::kept(std::optional<double> cash, std::optional<double> change) {
    const double c = cash.value_or(0.0);
    return cents(change ? c - *change : c);
}

}  // namespace qimora
