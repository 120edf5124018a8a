// The .xls reading path of the import on any bytes: FreeXL opens the file, the reader finds the
// worksheet "Sheet1" and reads every cell. It must refuse or read, never crash. fuzz_xls runs
// the reading as the program does (in a child process); fuzz_xls_in_process runs it in the
// fuzzer's own process, so the fuzzer sees its coverage (run it with -fork=N -ignore_crashes=1:
// FreeXL's own faults end the run otherwise).
#include "maintenance/XlsTableReader.h"

#include <QDir>
#include <QFile>

#include <unistd.h>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // FreeXL reads from a path only: one file per process, rewritten for every input.
    static const QString path =
        QDir::temp().filePath(QStringLiteral("qimora-fuzz-%1.xls").arg(getpid()));
    {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        out.write(reinterpret_cast<const char *>(data), qint64(size));
    }
#ifdef QIMORA_FUZZ_IN_PROCESS
    const qimora::Result<qimora::TableData> table =
        qimora::XlsTableReader::readInProcess(path, QStringLiteral("Sheet1"));
#else
    const qimora::Result<qimora::TableData> table =
        qimora::XlsTableReader::read(path, QStringLiteral("Sheet1"));
#endif
    if (table) {
        for (const QVariantList &row : table->rows)
            if (row.size() != table->columns.size())
                std::abort();
    } else if (table.failure().text.isEmpty()) {
        std::abort();
    }
    return 0;
}
