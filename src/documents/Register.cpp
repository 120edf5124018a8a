#include "app/WindowCatalog.h"

namespace qimora {

void registerDocumentWindows()
{
}

}  // namespace qimora
