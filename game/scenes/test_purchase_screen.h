#pragma once
// The desktop test store's confirmation dialog: a TestPurchaseDialog on its own canvas above
// every screen, naming the product and its price under a plain "test purchase" banner.
#include "engine/core/template.h"

namespace pk::game {

Template TestPurchaseDialogTemplate();

}  // namespace pk::game
