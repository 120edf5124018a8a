/*
 * Defines the logging category that the header declares for document code.
 */
#include "documents/framework/DocumentLog.h"

namespace qimora {

Q_LOGGING_CATEGORY(lcDocuments, "qimora.documents")

}  // namespace qimora
