#pragma once

#include <QLoggingCategory>

namespace qimora {

// "qimora.documents": every database failure a document meets is logged here with the engine's
// reason, also when the person sees only the short message.
Q_DECLARE_LOGGING_CATEGORY(lcDocuments)

}  // namespace qimora
