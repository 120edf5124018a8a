#include "documents/printing/PrintOptions.h"

#include "core/Settings.h"

using namespace Qt::Literals::StringLiterals;

namespace qimora {

PrintOptions PrintOptions::read() {
    const Settings settings;
    PrintOptions o;
    o.noPreview = settings.printWithoutPreview();
    o.printOnApprove = settings.printAfterPayment();
    o.receipt = settings.printReceiptFormat();
    return o;
}

void PrintOptions::write(bool withReceipt) const {
    // Read again just before writing, so keys other windows wrote meanwhile are kept.
    Settings settings;
    settings.setPrintWithoutPreview(noPreview);
    settings.setPrintAfterPayment(printOnApprove);
    if (withReceipt)
        settings.setPrintReceiptFormat(receipt);
    settings.save();  // a failure is logged; the check boxes only lose their setting
}

}  // namespace qimora
