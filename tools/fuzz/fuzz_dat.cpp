// The .dat reader on any bytes: it must refuse or read them, never crash or read out of bounds,
// and what it reads must hold one value per column in every row.
#include "maintenance/DatFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    qimora::TableData table;
    QString error;
    if (qimora::DatFile::decode(bytes, &table, &error)) {
        if (table.columns.size() != table.types.size())
            std::abort();
        for (const QVariantList &row : table.rows)
            if (row.size() != table.columns.size())
                std::abort();
    } else if (error.isEmpty()) {
        std::abort();
    }
    return 0;
}
