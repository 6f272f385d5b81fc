#pragma once

#include <QByteArray>

#include <array>

// The board's ATmega644P as an ISP programmer reaches it: the serial
// programming instructions of four bytes each, clocked in one byte at a time
// while the chip is held in reset. Byte two and three of an instruction echo
// the byte before them (that is how a programmer sees the chip take its
// "programming enable"), byte four carries what a read instruction reads.
//
// The memories behave as the chip's do where a programmer can tell: a flash
// page write only clears bits (an unerased page keeps its zeros), the chip
// erase leaves the EEPROM alone while the EESAVE fuse is programmed, lock
// bits are only cleared until the next chip erase, and unused fuse and lock
// bits read 1.
class SimAvrTarget
{
public:
    static constexpr int kFlashSize = 64 * 1024;
    static constexpr int kFlashPageWords = 128;
    static constexpr int kEepromSize = 2 * 1024;
    static constexpr int kEepromPage = 8;
    static constexpr std::array<quint8, 3> kSignature{0x1e, 0x96, 0x0a};

    SimAvrTarget();

    // Reset held low by the programmer: the chip waits for "programming
    // enable" and an instruction begun is forgotten.
    void holdInReset();
    // One byte in on MOSI, the byte shifted out on MISO meanwhile.
    quint8 exchange(quint8 in);

    // A chip of another kind (its signature) in the socket.
    void setSignature(const std::array<quint8, 3>& signature) { m_signature = signature; }
    // A weak flash cell: the first byte that a page write programs after a
    // chip erase reads back with bit 0 inverted.
    void setWeakFlashCell(bool weak) { m_weakCell = weak; }

    const QByteArray& flash() const { return m_flash; }
    const QByteArray& eeprom() const { return m_eeprom; }
    quint8 lowFuse() const { return m_lowFuse; }
    quint8 highFuse() const { return m_highFuse; }
    quint8 extendedFuse() const { return m_extendedFuse; }
    quint8 lockBits() const { return m_lock; }
    bool programmingEnabled() const { return m_enabled; }

private:
    // What byte four of the instruction in m_in shifts out.
    quint8 readResult() const;
    // Carries out a complete instruction.
    void execute();
    void chipErase();
    quint8 flashByte(int byteAddress) const;

    QByteArray m_flash;
    QByteArray m_eeprom;
    std::array<quint8, kFlashPageWords * 2> m_flashBuffer{};
    std::array<int, kEepromPage> m_eepromBuffer{}; // -1: not loaded
    quint8 m_lowFuse = 0x62;                       // as the chip comes from its maker
    quint8 m_highFuse = 0x99;
    quint8 m_extendedFuse = 0xff;
    quint8 m_lock = 0xff;
    std::array<quint8, 3> m_signature = kSignature;
    bool m_weakCell = false;
    int m_weakAddress = -1;

    std::array<quint8, 4> m_in{};
    int m_count = 0;
    bool m_enabled = false;
};
