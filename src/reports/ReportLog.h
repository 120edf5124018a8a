#pragma once

#include <QLoggingCategory>

// What the report windows could not do (a query, a template) goes here with the reason.
Q_DECLARE_LOGGING_CATEGORY(lcReports)
