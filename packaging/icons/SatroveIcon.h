#pragma once
// The icon of the suite's windows, in every size that is shipped.

#include <QIcon>

namespace satrove {

QIcon SatroveIcon();

} // namespace satrove
