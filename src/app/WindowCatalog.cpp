/*
 * Keeps the process-wide tables through which modules offer windows and commands by name.
 * Registration fills a hash for lookup and, beside it, a list that remembers the order, which
 * QHash does not keep. Lookups return an empty function for an unknown name, so callers must test
 * it before calling.
 */
#include "app/WindowCatalog.h"

#include <QHash>

namespace qimora::WindowCatalog {

namespace {
struct Registry {
    QHash<QString, Factory> children;
    QStringList childOrder;
    QHash<QString, Factory> longLived;
    QStringList longLivedOrder;
    QHash<QString, Command> commands;
    QStringList commandOrder;
};
Registry &registry() {
    static Registry r;
    return r;
}
}  // namespace

void addChild(const QString &actionName, Factory create) {
    Registry &r = registry();
    // Registering A, B, then A again leaves the order A, B, while A's factory becomes the later
    // one.
    if (!r.children.contains(actionName))
        r.childOrder << actionName;
    r.children.insert(actionName, std::move(create));
}

Factory child(const QString &actionName) {
    return registry().children.value(actionName);
}
QStringList childActions() {
    return registry().childOrder;
}

void addLongLived(const QString &className, Factory create, Creation when) {
    Registry &r = registry();
    // An AtFirstUse window stays out of the start-up list but is still found by
    // longLivedFactory().
    if (when == Creation::AtStartUp && !r.longLivedOrder.contains(className))
        r.longLivedOrder << className;
    r.longLived.insert(className, std::move(create));
}

QStringList longLivedNames() {
    return registry().longLivedOrder;
}
Factory longLivedFactory(const QString &className) {
    return registry().longLived.value(className);
}

void addCommand(const QString &name, Command run) {
    Registry &r = registry();
    if (!r.commands.contains(name))
        r.commandOrder << name;
    r.commands.insert(name, std::move(run));
}

Command command(const QString &name) {
    return registry().commands.value(name);
}
QStringList commandNames() {
    return registry().commandOrder;
}

}  // namespace qimora::WindowCatalog
