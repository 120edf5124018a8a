/*
 * Defines the logging category that the header declares, once for all its users.
 */
#include "maintenance/MaintenanceLog.h"

namespace qimora {

Q_LOGGING_CATEGORY(lcMaintenance, "qimora.maintenance")

}  // namespace qimora
