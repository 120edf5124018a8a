#include "app/AppInfo.h"

using namespace Qt::Literals::StringLiterals;

namespace qimora::AppInfo {

QString title() {
    return u"Qimora超市管理系统"_s;
}
QString productCaption() {
    return u"Qimora超市管理系统(普及版)"_s;
}
QString version() {
    return u"v23.0307"_s;
}

}  // namespace qimora::AppInfo
