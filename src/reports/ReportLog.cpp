/*
 * Defines the category under which the report code logs its warnings.
 */
#include "reports/ReportLog.h"

Q_LOGGING_CATEGORY(lcReports, "qimora.reports")
