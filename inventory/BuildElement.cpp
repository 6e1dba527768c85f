#include "inventory/BuildElement.h"
