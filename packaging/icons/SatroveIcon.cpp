#include "packaging/icons/SatroveIcon.h"

// Resources of a static library are registered by hand.
static void InitIconResources() { Q_INIT_RESOURCE(icons); }

namespace satrove {

QIcon SatroveIcon() {
    InitIconResources();
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/satrove/icons/%1x%1/satrove.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace satrove
