#pragma once

#include <QByteArray>
#include <QString>

// Checks a flash or EEPROM file as Intel HEX before the programming tool
// gets it: the tool erases the chip first and only then reads the file, so
// a broken file would leave the board without firmware. Every record must
// have a colon, hex digits, a length that matches, a right checksum and a
// known type; the end record must come and nothing may follow it; every data
// byte must lie within the memory given.
class TIntelHexFile
{
public:
    // The ATmega644P with the production fuses (hfuse 0xD2: 2048-word boot
    // section at word 0x7800): the application may use flash below 0xF000,
    // the boot loader refuses to overwrite itself.
    static constexpr quint32 kFlashLimit = 0xF000;
    static constexpr quint32 kEepromLimit = 0x0800;
    // A file far larger than any image for these memories is not read whole.
    static constexpr qint64 kMaxFileSize = 1024 * 1024;

    struct Check
    {
        bool ok = false;
        // 1-based line of the fault; 0 for faults of the whole file.
        int line = 0;
        QString reason;
        // Data bytes the file holds.
        int dataBytes = 0;
    };

    // limit: one past the highest byte address the file may write.
    static Check CheckText(const QByteArray& text, quint32 limit);
    static Check CheckFile(const QString& path, quint32 limit);
    // "<file>, line <n>: <reason>" or "<file>: <reason>".
    static QString Describe(const QString& path, const Check& check);
};
