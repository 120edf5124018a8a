#pragma once

#include <QLoggingCategory>

namespace qimora {

// The logging category of the maintenance windows: every failure they show is logged here too.
Q_DECLARE_LOGGING_CATEGORY(lcMaintenance)

}  // namespace qimora
