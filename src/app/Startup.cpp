#include "app/Startup.h"

#include "app/WindowCatalog.h"

namespace qimora {

Tform1 *startUp()
{
    registerDocumentWindows();
    registerMasterdataWindows();
    registerReportWindows();
    registerMaintenanceWindows();
    return nullptr;
}

}  // namespace qimora
