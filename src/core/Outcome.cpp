#include "core/Outcome.h"

using namespace Qt::Literals::StringLiterals;

namespace qimora {

QString diskFullText() {
    return u"磁盘空间不足，保存失败！"_s;
}

QString withReason(const QString &text, const QString &reason) {
    if (reason.startsWith(diskFullText()))
        return reason;
    return reason.isEmpty() ? text : text + u'\n' + reason;
}

}  // namespace qimora
