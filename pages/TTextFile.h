#pragma once

#include "TFileResult.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Reads a table file as a list of lines: the encoding and line-break rules
// shared by the page tables, the two side tables and the preset files.
//
// - A UTF-8, UTF-16 LE or UTF-16 BE byte-order mark selects that encoding
//   (the mark itself is not part of the text).
// - Without a mark: zero bytes in every other place are UTF-16 (LE or BE by
//   where they stand); bytes that are valid UTF-8 of characters that 1252
//   has are UTF-8; anything else is Windows-1252. Editors save UTF-8 without
//   a mark, and reading it as 1252 would garble every umlaut, while 1252
//   text that happens to be valid UTF-8 of 1252 characters only is next to
//   impossible in a table file.
// - Other zero bytes mean the file is no text at all (a binary file chosen
//   by mistake); such a file is a failure that names the line.
// - CR, LF and CR LF each end a line; a break at the very end adds no line;
//   an empty file has no lines at all.
// - A file that cannot be opened or read, or that is larger than any table
//   file can sensibly be (maxFileBytes), is a failure; the lines are then
//   left untouched.
class TTextFile
{
public:
    static constexpr qint64 maxFileBytes = 16 * 1024 * 1024;

    static TFileResult readLines(const QString& path, QStringList& lines);

    // Lenient: a file that is no text comes back as 1252.
    static QString decode(const QByteArray& bytes);
    // As decode, but a file that is no text is a failure naming the file
    // and the line of the first zero byte.
    static TFileResult decodeText(const QByteArray& bytes, const QString& displayName,
                                  QString& text);
    static QStringList splitLines(const QString& text);

    // Replaces the file only once all bytes are written, so a failed write
    // leaves the previous file as it was.
    static TFileResult writeBytes(const QString& path, const QByteArray& bytes);

    // The path as the user knows it, for messages.
    static QString displayPath(const QString& path);
};
