#include "data/AccountSet.h"

// Placeholder until the schema lands.
