#include "documents/sales/SalesPoints.h"

#include "data/Database.h"
#include "documents/sales/CustomerTerms.h"


#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

double SalesPoints::rate(Database &db) {
    bool ok = false;
    const double r = db.scalar(u"select xjf from bm_gsxx"_s).toDouble(&ok);
    return ok ? r : 0.0;
}

double SalesPoints::rate(Database &db, const QString &customer) {
    return CustomerTerms::isWalkIn(db, customer) ? 0.0 : rate(db);
}

double SalesPoints::earned(double due, double rate) {
    if (!(rate > 0) || !std::isfinite(due))
        return 0;
    // The quotient is snapped to a millionth first, so that 99 / 10 - 0.4 is the tie 9.5 it
    // stands for and not a neighbour of it.
    const double q = std::nearbyint((due / rate - 0.4) * 1e6) / 1e6;
    const double points = std::nearbyint(q);  // the default rounding mode: ties to even
    return points == 0 ? 0.0 : points;
}

}  // namespace qimora
