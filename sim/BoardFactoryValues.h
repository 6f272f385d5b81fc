#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// The values a board leaves the factory with, taken from the table files
// that ship beside the program: column 2 of the three page files under the
// parameter number in column 0, and preset line k as parameter 1000 + k
// (upper) or 1256 + k (lower).
//
// The files are read here with a reader of the board's own, written from the
// file format and sharing nothing with the program's pages: a board that
// read its tables with the program's parser would mirror any fault of it, and
// the tests that run the program against the board would not see it.
class BoardFactoryValues
{
public:
    static const QStringList& pageFileNames();
    static QString upperPresetFileName();
    static QString lowerPresetFileName();

    struct Result
    {
        QMap<int, int> values;
        // One line per file that could not be read or read with defaults.
        QStringList problems;
    };

    // A file that is missing or unreadable gives no values and one problem;
    // the others are still taken.
    static Result load(const QString& folder);

private:
    // A missing or unreadable file adds its problem and gives no lines.
    static bool readLines(const QString& path, QStringList* lines, QStringList* problems);
    // The file's text as lines: a byte-order mark selects UTF-8 or UTF-16,
    // anything else is 8-bit text; CR, LF and CR LF end a line, and a break
    // at the very end opens no new one.
    static QStringList linesOf(const QByteArray& bytes);
    // The fields of one table line: blanks (codes 1 to 32) and commas
    // separate them, double quotes enclose one with "" for a quote inside,
    // and a comma at the very end adds an empty field.
    static QStringList fieldsOf(const QString& line);
    // A signed decimal integer, as a cell or a preset value is read; false
    // for anything else (empty, a word, out of 32-bit range).
    static bool integerOf(const QString& text, int* value);
    // Parameter number -> column 2 for the data rows of one table file.
    static QMap<int, int> pageValues(const QStringList& lines);
    // Parameter firstNumber + k -> the number after line k's first "=".
    static QMap<int, int> presetValues(const QStringList& lines, int firstNumber);

    static constexpr int upperPresetFirst = 1000;
    static constexpr int lowerPresetFirst = 1256;
    static constexpr int presetEntries = 256;
};
