#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

namespace qimora {

// Bytes on their way to a receipt port on a thread of their own, so that a printer that does not
// answer (a network printer's time-outs, a slow queue) never holds up the window that printed.
// The port's transport is made on the calling thread; only its send() runs on the job's thread,
// which touches nothing else. finished() arrives on the thread that started the job, a failure
// logged (qimora.print) first; the job deletes itself afterwards. A job whose parent goes away
// still sends its bytes, and a failure is still logged.
class ReceiptJob final : public QObject {
    Q_OBJECT
public:
    static ReceiptJob *start(const QByteArray &bytes, const QString &port, QObject *parent);
    Q_DISABLE_COPY_MOVE(ReceiptJob)

Q_SIGNALS:
    void finished(bool ok, const QString &error);

private:
    explicit ReceiptJob(QObject *parent) : QObject(parent) {}
};

}  // namespace qimora
