/*
 * Sets one environment variable for Qt's accessibility bridge, unless the environment already
 * decides the matter.
 */
#include "AccessibilityBus.h"

#include <QByteArray>
#include <QtGlobal>

void AfxFollowAccessibilityBus()
{
    if (qgetenv("NO_AT_BRIDGE") == QByteArrayLiteral("1") ||
        qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
        return;
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
}
