#include "TPresetClip.h"

#include "TDecimal.h"
#include "TPresetFile.h"

#include <QRegularExpression>

namespace {

constexpr int kManualDrawbars = 9;
constexpr int kLowerDrawbars = 13; // with the pedal
constexpr int kUpperVibKnobEntry = 9;
constexpr int kUpperButtonsEntry = 10;
constexpr int kLowerButtonsEntry = 13;

} // namespace

QString TPresetClip::text(const TPresetTable& table, int preset)
{
    QStringList lines;
    for (int entry = 0; entry < TPresetTable::entriesPerPreset; ++entry) {
        const int flat = TPresetTable::flatIndex(preset, entry);
        const qint32 value = TPresetFile::isDummyEntry(table.side(), entry) ? 0 : table.at(flat);
        lines.append(TPresetFile::entryName(table.side(), flat) + u'=' + QString::number(value));
    }
    return lines.join(u'\n') + u'\n';
}

TPresetClip::Parsed TPresetClip::parse(const QString& text)
{
    static const QRegularExpression linePattern(
        QStringLiteral("^Preset\\d+_(Drawbar(\\d+)|VibKnob|Buttons|Dummy)=(.*)$"));
    const auto refuse = [](const QString& why) {
        return Parsed{std::nullopt, {}, QStringLiteral("The clipboard holds no preset: ") + why};
    };

    // Keys as named, entry numbers once the side is known.
    QMap<int, qint32> drawbars;
    std::optional<qint32> vibKnob;
    std::optional<qint32> buttons;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        const QRegularExpressionMatch match = linePattern.match(line);
        if (!match.hasMatch())
            return refuse(QStringLiteral("\"%1\" is no preset line").arg(line.left(40)));
        const std::optional<qint32> value = TDecimal::parse(match.captured(3));
        if (!value)
            return refuse(QStringLiteral("\"%1\" holds no whole number").arg(line.left(40)));
        const QString key = match.captured(1);
        if (key == u"Dummy")
            continue;
        std::optional<qint32>* single = key == u"VibKnob"   ? &vibKnob
                                        : key == u"Buttons" ? &buttons
                                                            : nullptr;
        if (single) {
            if (single->has_value())
                return refuse(QStringLiteral("%1 appears twice").arg(key));
            *single = *value;
            continue;
        }
        const int drawbar = match.captured(2).toInt();
        if (drawbar >= kLowerDrawbars)
            return refuse(QStringLiteral("there is no %1").arg(key));
        if (drawbars.contains(drawbar))
            return refuse(QStringLiteral("%1 appears twice").arg(key));
        drawbars.insert(drawbar, *value);
    }
    for (int n = 0; n < kManualDrawbars; ++n) {
        if (!drawbars.contains(n))
            return refuse(QStringLiteral("Drawbar%1 is missing").arg(n));
    }

    const bool pedal = drawbars.lastKey() >= kManualDrawbars;
    if (pedal && vibKnob)
        return refuse(QStringLiteral("it mixes upper and lower lines"));
    Parsed parsed;
    parsed.entries = drawbars;
    if (vibKnob) {
        parsed.side = Side::Upper;
        parsed.entries.insert(kUpperVibKnobEntry, *vibKnob);
        if (buttons)
            parsed.entries.insert(kUpperButtonsEntry, *buttons);
    } else if (pedal) {
        parsed.side = Side::Lower;
        if (buttons)
            parsed.entries.insert(kLowerButtonsEntry, *buttons);
    }
    // Without a side the buttons' bits mean nothing certain, so they stay out.
    return parsed;
}

TPresetClip::Entries TPresetClip::entriesFor(const Parsed& clip, Side to)
{
    if (clip.side == to)
        return clip.entries;
    Entries drawbars;
    for (int n = 0; n < kManualDrawbars; ++n) {
        if (clip.entries.contains(n))
            drawbars.insert(n, clip.entries.value(n));
    }
    return drawbars;
}
