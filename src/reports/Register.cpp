/*
 * Enters the report windows in WindowCatalog, each under a menu action, and adds the command for
 * the sign-in reminder. registerReportWindows() hands over functions only: a window is built, or
 * the session's database read, when the catalog calls one of them.
 */
#include "app/WindowCatalog.h"
#include "data/Session.h"
#include "reports/ReorderPoints.h"
#include "reports/ReportListWindow.h"
#include "reports/ReportLog.h"
#include "reports/TKC_KCDTB.h"
#include "reports/Tbblr.h"
#include "reports/Tbbrb.h"
#include "reports/Tjygk.h"
#include "ui/Prompt.h"

#include <QAction>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {
template <typename Window>
void add(const QString &action) {
    WindowCatalog::addChild(action, [](QWidget *parent) { return new Window(parent); });
}
}  // namespace

void registerReportWindows() {
    add<TKC_KCDTB>(u"BB_KCMX"_s);
    add<Tbblr>(u"BB_LR"_s);
    add<Tbbrb>(u"BB_RB"_s);
    add<Tbbrkd>(u"BB_RKDCX"_s);
    add<Tbbthd>(u"BB_THDCX"_s);
    add<Tbbxsd>(u"BB_XSDCX"_s);
    add<Tbbxtd>(u"BB_XTDCX"_s);
    add<Tbbpdd>(u"BB_PDDCX"_s);
    add<Tbbfkd>(u"BB_FKDCX"_s);
    add<Tbbskd>(u"BB_SKDCX"_s);
    add<Tbbsrd>(u"BB_SRDCX"_s);
    add<Tbbzcd>(u"BB_ZCDCX"_s);
    add<Tbbrkdmx>(u"BB_RKDMXCX"_s);
    add<Tbbthdmx>(u"BB_THDMXCX"_s);
    add<Tbbxsdmx>(u"BB_XSDMXCX"_s);
    add<Tbbxtdmx>(u"BB_XTDMXCX"_s);
    add<Tbbfkdmx>(u"BB_FKDMXCX"_s);
    add<Tbbskdmx>(u"BB_SKDMXCX"_s);
    add<Tbbczd>(u"N4"_s);
    add<Tbbdxjfd>(u"N6"_s);
    add<Tjygk>(u"BB_JYGK"_s);
    // At sign-in, once a day: how many articles are below their minimum, told to those who may
    // open the stock detail.
    WindowCatalog::addCommand(WindowCatalog::signInReminderCommand(), [](QWidget *main) {
        // The action is found by its object name, the same key TKC_KCDTB is registered under
        // above, so renaming one without the other would silence the reminder. Without a main
        // window or an enabled action it stops before counting, and the day is not marked as told.
        const auto *entry = main ? main->findChild<QAction *>(u"BB_KCMX"_s) : nullptr;
        if (!entry || !entry->isEnabled())
            return;
        try {
            // A count of 0 shows nothing; a DbError is only logged, so it does not leave the
            // command.
            if (const int count = ReorderPoints::reminderCount(Session::current().db()))
                Prompt::info(ReorderPoints::reminderText(count));
        } catch (const DbError &e) {
            qCWarning(lcReports).noquote()
                << "articles below their minimum not counted:" << e.message();
        }
    });
}

}  // namespace qimora
