/*
 * Owns a session of its own only when none exists at creation; session() and db() pass on the
 * current one, and the first live module serves as the instance until destroyed.
 */
#include "app/TDM_CS.h"

#include "data/Session.h"

namespace qimora {

namespace {
TDM_CS *g_instance = nullptr;
}

TDM_CS::TDM_CS(QObject *parent) : QObject(parent) {
    setObjectName(QStringLiteral("DM_CS"));
    if (!Session::exists())
        m_ownSession = std::make_unique<Session>();
    if (!g_instance)
        g_instance = this;
}

TDM_CS::~TDM_CS() {
    if (g_instance == this)
        g_instance = nullptr;
}

TDM_CS *TDM_CS::instance() {
    return g_instance;
}

Session &TDM_CS::session() {
    return Session::current();
}

Database &TDM_CS::db() {
    return Session::current().db();
}

}  // namespace qimora
