#include "TCtlConnectionView.h"

int TCtlConnectionView::ChooseDevice(const QList<DeviceRow>& rows)
{
    if (m_wanted.isEmpty()) {
        if (rows.size() == 1)
            return 0;
        // Guessing could change the wrong board.
        QStringList serials;
        for (const DeviceRow& row : rows)
            serials << row.serial;
        m_refusal = QStringLiteral("%1 cables found (%2): choose one with --port")
                        .arg(rows.size())
                        .arg(serials.join(QStringLiteral(", ")));
        return -1;
    }
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].serial == m_wanted || rows[i].description == m_wanted)
            return i;
    }
    m_refusal = QStringLiteral("No cable or port \"%1\" found").arg(m_wanted);
    return -1;
}
