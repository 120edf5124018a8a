#include "app/WindowCatalog.h"

namespace qimora {

void registerMaintenanceWindows()
{
}

}  // namespace qimora
