#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace qimora {

class Database;
class Session;

// The data module: holds the session of the run (the one database connection and the signed-in
// operator). It creates the session unless one exists already (a test's shop). The connection is
// opened by the sign-in dialog.
class TDM_CS final : public QObject {
    Q_OBJECT
public:
    explicit TDM_CS(QObject *parent = nullptr);
    ~TDM_CS() override;
    Q_DISABLE_COPY_MOVE(TDM_CS)

    static TDM_CS *instance();

    Session &session();
    Database &db();

    // The delimiters of the fields of the fixed-width receipt template.
    QString fieldOpen() const { return QStringLiteral("["); }
    QString fieldClose() const { return QStringLiteral("]"); }

private:
    std::unique_ptr<Session> m_ownSession;
};

}  // namespace qimora
