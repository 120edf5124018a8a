#pragma once

#include <optional>

namespace qimora {

// What a payment leaves: the change handed back and the amount left open on the customer.
struct PaymentSplit {
    double change = 0;  // ZL
    double open = 0;    // QK
};

// The cash arithmetic of the counter. An empty box is std::nullopt; every result is in cents.
class SalesPayment {
public:
    // Sale: d = due - cash (the whole due while the cash box is empty); d >= 0 stays open,
    // a negative d is change.
    static PaymentSplit split(double due, std::optional<double> cash);
    // Entering the cash box: an empty box takes the amount due, or 0 while nothing is due.
    static std::optional<double> onEnter(std::optional<double> due, std::optional<double> cash);
    // Cash kept (SK): the cash less the change, or the cash while there is no change.
    static double kept(std::optional<double> cash, std::optional<double> change);
    // Two decimals, as amounts are kept.
    static double cents(double value);
};

}  // namespace qimora
