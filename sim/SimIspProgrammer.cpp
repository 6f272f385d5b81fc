#include "SimIspProgrammer.h"

#include <algorithm>

namespace {
constexpr quint8 kMessageStart = 0x1b;
constexpr quint8 kToken = 0x0e;

enum : quint8
{
    kSignOn = 0x01,
    kSetParameter = 0x02,
    kGetParameter = 0x03,
    kSetDeviceParameters = 0x04,
    kOscCal = 0x05,
    kLoadAddress = 0x06,
    kEnterProgModeIsp = 0x10,
    kLeaveProgModeIsp = 0x11,
    kChipEraseIsp = 0x12,
    kProgramFlashIsp = 0x13,
    kReadFlashIsp = 0x14,
    kProgramEepromIsp = 0x15,
    kReadEepromIsp = 0x16,
    kProgramFuseIsp = 0x17,
    kReadFuseIsp = 0x18,
    kProgramLockIsp = 0x19,
    kReadLockIsp = 0x1a,
    kReadSignatureIsp = 0x1b,
    kReadOscCalIsp = 0x1c,
    kSpiMulti = 0x1d,
    kAnswerChecksumError = 0xb0,
};

enum : quint8
{
    kStatusOk = 0x00,
    kStatusFailed = 0xc0,
    kStatusChecksumError = 0xc1,
    kStatusUnknown = 0xc9,
};

// Parameters the programmer reports of itself: hardware 2, firmware 2.10,
// 5.0 V on the target, no expansion card on top.
enum : quint8
{
    kParamBuildLow = 0x80,
    kParamBuildHigh = 0x81,
    kParamHardware = 0x90,
    kParamSoftwareMajor = 0x91,
    kParamSoftwareMinor = 0x92,
    kParamVTarget = 0x94,
    kParamVAdjust = 0x95,
    kParamOscPrescale = 0x96,
    kParamOscCompare = 0x97,
    kParamSckDuration = 0x98,
    kParamTopCard = 0x9a,
    kParamStatus = 0x9c,
    kParamResetPolarity = 0x9e,
    kParamControllerInit = 0x9f,
};

// What avrdude takes for an ATmega328P: a chip of the wrong kind.
constexpr std::array<quint8, 3> kOtherSignature{0x1e, 0x95, 0x0f};

QByteArray answer(quint8 command, quint8 status)
{
    QByteArray body;
    body.append(char(command));
    body.append(char(status));
    return body;
}

quint8 at(const QByteArray& body, int i)
{
    return quint8(body.at(i));
}
} // namespace

SimIspProgrammer::SimIspProgrammer(Fault fault) : m_fault(fault)
{
    const bool attached = fault != Fault::NoTarget;
    m_parameters = {
        {kParamBuildLow, 0},       {kParamBuildHigh, 0},
        {kParamHardware, 2},       {kParamSoftwareMajor, 2},
        {kParamSoftwareMinor, 10}, {kParamVTarget, quint8(attached ? 50 : 0)},
        {kParamVAdjust, 50},       {kParamOscPrescale, 0},
        {kParamOscCompare, 0},     {kParamSckDuration, 1},
        {kParamTopCard, 0xff},     {kParamStatus, 0},
        {kParamResetPolarity, 1},  {kParamControllerInit, 0},
    };
    if (fault == Fault::WrongSignature)
        m_target.setSignature(kOtherSignature);
    m_target.setWeakFlashCell(fault == Fault::VerifyError);
}

QByteArray SimIspProgrammer::frame(quint8 sequence, const QByteArray& body)
{
    QByteArray bytes;
    bytes.append(char(kMessageStart));
    bytes.append(char(sequence));
    bytes.append(char(body.size() >> 8));
    bytes.append(char(body.size() & 0xff));
    bytes.append(char(kToken));
    bytes.append(body);
    quint8 checksum = 0;
    for (const char c : bytes)
        checksum ^= quint8(c);
    bytes.append(char(checksum));
    return bytes;
}

void SimIspProgrammer::portClosed()
{
    m_state = State::Start;
    m_body.clear();
    m_target.holdInReset();
}

QByteArray SimIspProgrammer::feed(const QByteArray& bytes)
{
    QByteArray out;
    for (const char c : bytes) {
        const auto b = quint8(c);
        if (m_state != State::Start)
            m_checksum ^= b;
        switch (m_state) {
        case State::Start:
            // Anything between messages is line noise.
            if (b == kMessageStart) {
                m_checksum = b;
                m_body.clear();
                m_state = State::Sequence;
            }
            break;
        case State::Sequence:
            m_sequence = b;
            m_state = State::SizeHigh;
            break;
        case State::SizeHigh:
            m_size = b << 8;
            m_state = State::SizeLow;
            break;
        case State::SizeLow:
            m_size |= b;
            m_state = m_size > 0 && m_size <= kMaxBody ? State::Token : State::Start;
            break;
        case State::Token:
            m_state = b == kToken ? State::Body : State::Start;
            break;
        case State::Body:
            m_body.append(c);
            if (m_body.size() == m_size)
                m_state = State::Checksum;
            break;
        case State::Checksum:
            // The XOR over the whole message, its checksum included, is 0.
            out += frame(m_sequence, m_checksum == 0
                                         ? execute(m_body)
                                         : answer(kAnswerChecksumError, kStatusChecksumError));
            m_state = State::Start;
            break;
        }
    }
    return out;
}

quint8 SimIspProgrammer::spiByte(quint8 in)
{
    // Nothing on the cable: MISO stays low.
    return m_fault == Fault::NoTarget ? 0x00 : m_target.exchange(in);
}

std::array<quint8, 4> SimIspProgrammer::spi(quint8 a, quint8 b, quint8 c, quint8 d)
{
    return {spiByte(a), spiByte(b), spiByte(c), spiByte(d)};
}

QByteArray SimIspProgrammer::execute(const QByteArray& body)
{
    const quint8 command = at(body, 0);
    const auto needs = [&](int size) { return body.size() >= size; };
    switch (command) {
    case kSignOn:
        return answer(command, kStatusOk) + char(8) + QByteArray("STK500_2");
    case kSetParameter:
        if (!needs(3))
            break;
        m_parameters[at(body, 1)] = at(body, 2);
        return answer(command, kStatusOk);
    case kGetParameter:
        if (!needs(2) || !m_parameters.contains(at(body, 1)))
            break;
        return answer(command, kStatusOk) + char(m_parameters.value(at(body, 1)));
    case kSetDeviceParameters:
    case kOscCal:
        return answer(command, kStatusOk);
    case kLoadAddress:
        if (!needs(5))
            break;
        // Bit 31 asks for the extended address instruction, which 64 KiB do not need.
        m_address = ((quint32(at(body, 1)) << 24) | (quint32(at(body, 2)) << 16) |
                     (quint32(at(body, 3)) << 8) | at(body, 4)) &
                    0x7fffffff;
        return answer(command, kStatusOk);
    case kEnterProgModeIsp:
        if (!needs(12))
            break;
        return enterProgrammingMode(body);
    case kLeaveProgModeIsp:
        // Reset let go: the chip runs, a later session starts afresh.
        m_target.holdInReset();
        return answer(command, kStatusOk);
    case kChipEraseIsp:
        if (!needs(7))
            break;
        spi(at(body, 3), at(body, 4), at(body, 5), at(body, 6));
        return answer(command, kStatusOk);
    case kProgramFlashIsp:
    case kProgramEepromIsp:
        return programMemory(body, command == kProgramFlashIsp);
    case kReadFlashIsp:
    case kReadEepromIsp:
        return readMemory(body, command == kReadFlashIsp);
    case kProgramFuseIsp:
    case kProgramLockIsp:
        if (!needs(5))
            break;
        spi(at(body, 1), at(body, 2), at(body, 3), at(body, 4));
        return answer(command, kStatusOk) + char(kStatusOk);
    case kReadFuseIsp:
    case kReadLockIsp:
    case kReadSignatureIsp:
    case kReadOscCalIsp:
        return readByte(body);
    case kSpiMulti: {
        if (!needs(4))
            break;
        const int tx = at(body, 1);
        const int rx = at(body, 2);
        const int rxStart = at(body, 3);
        if (body.size() < 4 + tx)
            break;
        QByteArray received;
        for (int i = 0; i < std::max(tx, rxStart + rx); ++i) {
            const quint8 out = spiByte(i < tx ? at(body, 4 + i) : 0x00);
            if (i >= rxStart && received.size() < rx)
                received.append(char(out));
        }
        return answer(command, kStatusOk) + received + char(kStatusOk);
    }
    default:
        return answer(command, kStatusUnknown);
    }
    // A body too short for its command.
    return answer(command, kStatusFailed);
}

std::array<quint8, 3> SimIspProgrammer::memoryInstruction(quint8 instruction, int i,
                                                          bool flash) const
{
    // Flash is addressed in words, the low byte first; its instructions
    // take bit 3 for the high byte.
    const quint32 address = flash ? m_address + i / 2 : m_address + i;
    if (flash && (i & 1))
        instruction |= 0x08;
    return {instruction, quint8(address >> 8), quint8(address)};
}

QByteArray SimIspProgrammer::enterProgrammingMode(const QByteArray& body)
{
    const int synchLoops = std::max<int>(1, at(body, 4));
    const quint8 pollValue = at(body, 6);
    const int pollIndex = at(body, 7);
    m_target.holdInReset();
    for (int i = 0; i < synchLoops; ++i) {
        const std::array<quint8, 4> out = spi(at(body, 8), at(body, 9), at(body, 10), at(body, 11));
        if (pollIndex < 1 || pollIndex > 4 || out[pollIndex - 1] == pollValue)
            return answer(kEnterProgModeIsp, kStatusOk);
    }
    return answer(kEnterProgModeIsp, kStatusFailed);
}

QByteArray SimIspProgrammer::programMemory(const QByteArray& body, bool flash)
{
    const quint8 command = at(body, 0);
    if (body.size() < 10)
        return answer(command, kStatusFailed);
    const int count = (at(body, 1) << 8) | at(body, 2);
    const quint8 mode = at(body, 3);
    const quint8 load = at(body, 5);
    const quint8 writePage = at(body, 6);
    if (body.size() != 10 + count)
        return answer(command, kStatusFailed);
    for (int i = 0; i < count; ++i) {
        const auto [instruction, high, low] = memoryInstruction(load, i, flash);
        spi(instruction, high, low, at(body, 10 + i));
    }
    // Page mode with its write bit: one page write for the whole block.
    if ((mode & 0x81) == 0x81)
        spi(writePage, quint8(m_address >> 8), quint8(m_address), 0x00);
    m_address += flash ? count / 2 : count;
    return answer(command, kStatusOk);
}

QByteArray SimIspProgrammer::readMemory(const QByteArray& body, bool flash)
{
    const quint8 command = at(body, 0);
    if (body.size() < 4)
        return answer(command, kStatusFailed);
    const int count = (at(body, 1) << 8) | at(body, 2);
    const quint8 read = at(body, 3);
    // Beyond what an answer can carry.
    if (count > kMaxBody - 3)
        return answer(command, kStatusFailed);
    QByteArray data;
    for (int i = 0; i < count; ++i) {
        const auto [instruction, high, low] = memoryInstruction(read, i, flash);
        data.append(char(spi(instruction, high, low, 0x00)[3]));
    }
    m_address += flash ? count / 2 : count;
    return answer(command, kStatusOk) + data + char(kStatusOk);
}

QByteArray SimIspProgrammer::readByte(const QByteArray& body)
{
    const quint8 command = at(body, 0);
    if (body.size() < 6)
        return answer(command, kStatusFailed);
    const int returnAt = std::clamp<int>(at(body, 1), 1, 4);
    const std::array<quint8, 4> out = spi(at(body, 2), at(body, 3), at(body, 4), at(body, 5));
    return answer(command, kStatusOk) + char(out[returnAt - 1]) + char(kStatusOk);
}
