/*
 * Sends receipt bytes on a worker thread and reports the result on the thread that called start().
 * Worker and completion handler share one SendState through a shared_ptr; the handler touches it
 * only after the worker has finished, so no lock is needed.
 */
#include "documents/printing/ReceiptJob.h"

#include "core/Log.h"
#include "documents/printing/ReceiptPrinter.h"

#include <QPointer>
#include <QThread>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {
struct SendState {
    std::unique_ptr<ReceiptTransport> transport;
    bool ok = false;
    QString error;
};
}  // namespace

ReceiptJob *ReceiptJob::start(const QByteArray &bytes, const QString &port, QObject *parent) {
    auto *job = new ReceiptJob(parent);
    auto outcome = std::make_shared<SendState>();
    outcome->transport = ReceiptTransport::forPort(port);
    QThread *thread = QThread::create([outcome, bytes] {
        if (outcome->transport)
            outcome->ok = outcome->transport->send(bytes, &outcome->error);
    });
    // On the starting thread once the bytes went out (or failed): the failure is logged even
    // when nobody is left to hear of it.
    QObject::connect(thread, &QThread::finished, thread,
                     [thread, outcome, port, job = QPointer<ReceiptJob>(job)] {
                         if (!outcome->ok) {
                             // Empty when the transport gave no reason or when there was no
                             // transport at all.
                             if (outcome->error.isEmpty())
                                 outcome->error = u"无法打开打印端口"_s;
                             qCWarning(lcPrint).noquote()
                                 << "receipt port" << port << "failed:" << outcome->error;
                         }
                         // QPointer turns null when the job went away with its parent, so no
                         // signal is sent through a dangling pointer.
                         if (job) {
                             Q_EMIT job->finished(outcome->ok, outcome->error);
                             job->deleteLater();
                         }
                         // The thread has no parent to delete it. As receiver of the connection it
                         // also brings this handler to the starting thread, whose event loop must
                         // be running.
                         thread->deleteLater();
                     });
    thread->start();
    return job;
}

}  // namespace qimora
