// The .dat reader on any bytes: it must refuse or read them, never crash or read out of bounds,
// and what it reads must hold one value per column in every row.
#include "maintenance/DatFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qimora::Result<qimora::TableData> table = qimora::DatFile::decode(bytes);
    if (table) {
        if (table->columns.size() != table->types.size())
            std::abort();
        for (const QVariantList &row : table->rows)
            if (row.size() != table->columns.size())
                std::abort();
    } else if (table.failure().text.isEmpty()) {
        std::abort();
    }
    return 0;
}
