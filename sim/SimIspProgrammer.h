#pragma once

#include "SimAvrTarget.h"

#include <QByteArray>
#include <QMap>

// An ISP programmer of the STK500 version 2 kind, as a programming tool on
// the host talks to it, with the board's controller (SimAvrTarget) on its
// cable. Messages are framed as: start byte 0x1B, sequence number, body size
// (two bytes, high first), token 0x0E, body, and the XOR of all bytes before
// it. The answer repeats the sequence number; its body begins with the
// command and a status byte.
//
// The ISP commands carry the chip's own instruction bytes; the programmer
// clocks them into the chip as they come and reads the answers where the
// command says. No I/O and no clock: bytes in, answer bytes out.
class SimIspProgrammer
{
public:
    enum class Fault
    {
        None,
        // Nothing on the cable: the chip never takes "programming enable".
        NoTarget,
        // A chip of another kind in the socket.
        WrongSignature,
        // A flash byte reads back different from what was written.
        VerifyError,
    };

    static constexpr int kMaxBody = 275;

    explicit SimIspProgrammer(Fault fault = Fault::None);

    // Takes bytes from the host; returns the answers of every message they
    // complete, in order.
    QByteArray feed(const QByteArray& bytes);
    // The host closed the port: a message begun is dropped and the chip
    // is let go.
    void portClosed();

    const SimAvrTarget& target() const { return m_target; }
    SimAvrTarget& target() { return m_target; }

    // One framed message, as either side sends it.
    static QByteArray frame(quint8 sequence, const QByteArray& body);

private:
    enum class State
    {
        Start,
        Sequence,
        SizeHigh,
        SizeLow,
        Token,
        Body,
        Checksum
    };

    QByteArray execute(const QByteArray& body);
    // One instruction through the cable; what the chip shifted out.
    std::array<quint8, 4> spi(quint8 a, quint8 b, quint8 c, quint8 d);
    quint8 spiByte(quint8 in);
    // The instruction bytes for byte i of a block from m_address on.
    std::array<quint8, 3> memoryInstruction(quint8 instruction, int i, bool flash) const;
    QByteArray enterProgrammingMode(const QByteArray& body);
    QByteArray programMemory(const QByteArray& body, bool flash);
    QByteArray readMemory(const QByteArray& body, bool flash);
    QByteArray readByte(const QByteArray& body);

    Fault m_fault;
    SimAvrTarget m_target;
    QMap<quint8, quint8> m_parameters;
    quint32 m_address = 0; // words for flash, bytes for EEPROM

    State m_state = State::Start;
    quint8 m_sequence = 0;
    int m_size = 0;
    quint8 m_checksum = 0;
    QByteArray m_body;
};
