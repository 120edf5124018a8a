#include "app/WindowCatalog.h"

namespace qimora {

void registerReportWindows() {}

}  // namespace qimora
