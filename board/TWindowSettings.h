#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

// The settings that live in the window's controls rather than in the state
// record: its position, the ISP programmer's port box, the production
// firmware choice and the verbose-messages box.
struct TWindowSettings
{
    int top = 100;
    int left = 50;
    QString diamexComPort = QStringLiteral("0");
    int firmwareType = 1;
    bool debugMessages = false;

    // How much of the window's top strip must lie on one screen for the
    // user to reach it with the mouse.
    static constexpr int kGrabWidth = 100;
    static constexpr int kGrabHeight = 30;

    // The position at which a window of the given size opens: the stored one
    // while a grabbable part of its top strip lies on one of the screens
    // (their available areas, the primary one first); otherwise, as after a
    // change of monitors, the default place on the primary screen, pulled in
    // so that the window's top left corner is on it. No screens: as stored.
    static QPoint OnScreen(const QPoint& stored, const QSize& size, const QList<QRect>& screens)
    {
        if (screens.isEmpty())
            return stored;
        const QRect strip(stored, QSize(size.width(), kGrabHeight));
        for (const QRect& screen : screens) {
            const QRect seen = strip.intersected(screen);
            if (seen.width() >= qMin(kGrabWidth, size.width()) && seen.height() >= kGrabHeight)
                return stored;
        }
        const QRect& primary = screens.first();
        const TWindowSettings defaults;
        QPoint place = primary.topLeft() + QPoint(defaults.left, defaults.top);
        place.setX(qMax(primary.left(), qMin(place.x(), primary.right() - size.width() + 1)));
        place.setY(qMax(primary.top(), qMin(place.y(), primary.bottom() - size.height() + 1)));
        return place;
    }
};
