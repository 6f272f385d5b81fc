#include "TRegistration.h"

#include <algorithm>

int TRegistration::stepOf(int value)
{
    const int v = std::clamp(value, 0, kMaxValue);
    // Rounded to nearest; value * 8 / 127 never lies exactly half-way.
    return (2 * kMaxStep * v + kMaxValue) / (2 * kMaxValue);
}

int TRegistration::valueOf(int step)
{
    const int s = std::clamp(step, 0, kMaxStep);
    // Rounded to nearest, half-way (step 4: 63.5) upwards.
    return (2 * kMaxValue * s + kMaxStep) / (2 * kMaxStep);
}

TRegistration::Parsed TRegistration::parse(const QString& text)
{
    Steps steps{};
    int count = 0;
    for (const QChar c : text) {
        if (c.isSpace())
            continue;
        if (c < u'0' || c > u'9') {
            return {std::nullopt, QStringLiteral("Registration \"%1\": \"%2\" is not a drawbar "
                                                 "position (digits 0 to 8)")
                                      .arg(text, c)};
        }
        const int step = c.unicode() - u'0';
        if (step > kMaxStep) {
            return {std::nullopt,
                    QStringLiteral("Registration \"%1\": %2 is beyond the last drawbar position 8")
                        .arg(text)
                        .arg(step)};
        }
        if (count < kDrawbars)
            steps[static_cast<size_t>(count)] = step;
        ++count;
    }
    if (count != kDrawbars) {
        return {std::nullopt, QStringLiteral("Registration \"%1\" has %2 drawbar digits, not nine")
                                  .arg(text)
                                  .arg(count)};
    }
    return {steps, QString()};
}

QString TRegistration::format(const Steps& steps)
{
    QString text;
    text.reserve(kDrawbars);
    for (const int step : steps)
        text.append(QChar(u'0' + std::clamp(step, 0, kMaxStep)));
    return text;
}
