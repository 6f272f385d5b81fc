#pragma once

#include "TCompareDialog.h"

#include <QApplication>
#include <QStringList>
#include <QTableWidget>
#include <QTimer>

#include <functional>

// Runs trigger and hands the compare dialog to answer once it shows: the
// flow may handle events (a read from the board) before the dialog opens.
inline void AnswerCompareDialog(const std::function<void()>& trigger,
                                const std::function<void(TCompareDialog*)>& answer)
{
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<TCompareDialog*>(QApplication::activeModalWidget())) {
            watch.stop();
            answer(dialog);
        }
    });
    watch.start(0);
    trigger();
}

// The dialog's lines as "parameter|name|page|other value".
inline QStringList CompareDialogLines(const TCompareDialog& dialog)
{
    QStringList lines;
    const QTableWidget* table = dialog.Table();
    for (int i = 0; i < table->rowCount(); ++i)
        lines << QStringList{table->item(i, 0)->text(), table->item(i, 1)->text(),
                             table->item(i, 2)->text(), table->item(i, 3)->text()}
                     .join('|');
    return lines;
}

// The parameter writes among the lines a board took, in order, without the
// write enables.
inline QStringList ParameterWrites(const QStringList& sent)
{
    QStringList writes;
    for (const QString& line : sent)
        if (line.endsWith('!') && !line.startsWith("wen"))
            writes << line;
    return writes;
}
