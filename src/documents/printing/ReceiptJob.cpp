#include "documents/printing/ReceiptJob.h"

#include "core/Log.h"
#include "documents/printing/ReceiptPrinter.h"

#include <QPointer>
#include <QThread>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {
struct Outcome {
    std::unique_ptr<ReceiptTransport> transport;
    bool ok = false;
    QString error;
};
}  // namespace

ReceiptJob *ReceiptJob::start(const QByteArray &bytes, const QString &port, QObject *parent) {
    auto *job = new ReceiptJob(parent);
    auto outcome = std::make_shared<Outcome>();
    outcome->transport = ReceiptTransport::forPort(port);
    QThread *thread = QThread::create([outcome, bytes] {
        if (outcome->transport)
            outcome->ok = outcome->transport->send(bytes, &outcome->error);
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    QObject::connect(thread, &QThread::finished, job, [job, outcome, port] {
        if (!outcome->ok) {
            if (outcome->error.isEmpty())
                outcome->error = u"无法打开打印端口"_s;
            qCWarning(lcPrint).noquote() << "receipt port" << port << "failed:" << outcome->error;
        }
        Q_EMIT job->finished(outcome->ok, outcome->error);
        job->deleteLater();
    });
    thread->start();
    return job;
}

}  // namespace qimora
