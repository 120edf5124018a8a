#include "app/WindowCatalog.h"

namespace qimora {

void registerMasterdataWindows()
{
}

}  // namespace qimora
