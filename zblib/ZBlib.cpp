#include "ZBlib.h"
