/*
 * Runs a pick list modally and routes the picked row to the window that asked for it. openFor()
 * stores the tag and blocks in exec(); deliver(), called meanwhile, turns the tag into a class
 * name, looks for an open widget of that class, gives it the row and accepts the dialog. The
 * outcome reaches openFor() through m_delivered, which is therefore cleared before each run.
 */
#include "ui/PickList.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {
std::function<QWidget *(const QString &)> &finder() {
    static std::function<QWidget *(const QString &)> f;
    return f;
}

// className() is qualified, so "qimora::TGGQX" is compared as "TGGQX". A class without Q_OBJECT
// reports its nearest base that has it.
bool isClass(const QWidget *w, const QString &className) {
    QString name = QString::fromLatin1(w->metaObject()->className());
    const int colon = name.lastIndexOf(u':');
    if (colon >= 0)
        name = name.mid(colon + 1);
    return name.compare(className, Qt::CaseInsensitive) == 0;
}
}  // namespace

PickList::PickList(const QString &listName, QWidget *parent)
    : QDialog(parent), m_listName(listName) {}

PickList::~PickList() = default;

bool PickList::openFor(const QString &tag) {
    m_tag = tag;
    m_delivered = false;
    prepareToShow();
    // Taken before exec(), as the dialog then becomes the active window; QPointer turns null if
    // the window is destroyed meanwhile.
    const QPointer<QWidget> back = QApplication::activeWindow();
    exec();
    // Back to the calling window's keyboard (where no window manager hands it back).
    if (back && back != this && back->isVisible() && QApplication::activeWindow() != back)
        back->activateWindow();
    return m_delivered;
}

void PickList::addCaller(const QString &tag, const QString &receiverClass) {
    for (Caller &c : m_callers) {
        if (c.tag == tag) {
            c.receiverClass = receiverClass;
            return;
        }
    }
    m_callers.append({tag, receiverClass});
}

QString PickList::receiverClass(const QString &tag) const {
    for (const Caller &c : m_callers)
        if (c.tag == tag)
            return c.receiverClass;
    return m_defaultReceiver;
}

QStringList PickList::callerTags() const {
    QStringList out;
    for (const Caller &c : m_callers)
        out << c.tag;
    return out;
}

bool PickList::deliver(const QVariantMap &row) {
    m_lastPick = row;
    const QString cls = receiverClass(m_tag);
    bool taken = false;
    if (!cls.isEmpty()) {
        if (QWidget *w = findWindow(cls)) {
            if (auto *receiver = dynamic_cast<PickReceiver *>(w)) {
                receiver->receivePick(m_listName, row);
                taken = true;
            }
        }
    }
    m_delivered = taken;
    // The receiver has already run, with the list still open; accepting now ends the exec() in
    // openFor().
    if (isVisible())
        accept();
    return taken;
}

void PickList::setWindowFinder(std::function<QWidget *(const QString &)> f) {
    finder() = std::move(f);
}

QWidget *PickList::findWindow(const QString &className) {
    if (finder())
        if (QWidget *w = finder()(className))
            return w;
    // topLevelWidgets() includes hidden windows, so a match need not be visible.
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (QWidget *top : tops)
        if (isClass(top, className))
            return top;
    // Child windows of a main window first (the visible ones win over hidden leftovers).
    for (QWidget *top : tops) {
        for (QMdiArea *area : top->findChildren<QMdiArea *>()) {
            for (QMdiSubWindow *sub : area->subWindowList())
                if (sub->widget() && isClass(sub->widget(), className))
                    return sub->widget();
        }
    }
    for (QWidget *top : tops)
        for (QWidget *w : top->findChildren<QWidget *>())
            if (isClass(w, className))
                return w;
    return nullptr;
}

}  // namespace qimora
