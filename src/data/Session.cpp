/*
 * Keeps one process-wide pointer to the live Session: the constructor sets it, the destructor
 * clears it, and current() dereferences it, so a Session must exist first.
 */
#include "data/Session.h"

namespace qimora {

namespace {
Session *g_current = nullptr;
}

Session::Session() {
    Q_ASSERT(!g_current);
    g_current = this;
}

Session::~Session() {
    if (g_current == this)
        g_current = nullptr;
}

Session &Session::current() {
    Q_ASSERT(g_current);
    return *g_current;
}

bool Session::exists() {
    return g_current != nullptr;
}

void Session::signIn(const QString &code, const QString &name, const QString &login) {
    m_operatorCode = code;
    m_operatorName = name;
    m_loginName = login;
}

}  // namespace qimora
