#include "TCtlIdentificationView.h"

QString TCtlIdentificationView::ScanCoreText() const
{
    return m_scanCore < 0 ? QStringLiteral("unknown")
                          : QStringLiteral("scan core %1").arg(m_scanCore);
}
