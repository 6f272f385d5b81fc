#include "SimAvrTarget.h"

namespace {
// Instruction bytes of the serial programming interface.
enum : quint8
{
    kWriteGroup = 0xac, // programming enable, chip erase, fuse and lock writes
    kEnableSecond = 0x53,
    kReadFlashLow = 0x20,
    kReadFlashHigh = 0x28,
    kLoadFlashLow = 0x40,
    kLoadFlashHigh = 0x48,
    kWriteFlashPage = 0x4c,
    kLoadExtendedAddress = 0x4d,
    kReadFuseLowOrExtended = 0x50,
    kReadLockOrFuseHigh = 0x58,
    kReadSignature = 0x30,
    kReadCalibration = 0x38,
    kReadEeprom = 0xa0,
    kWriteEeprom = 0xc0,
    kLoadEepromPage = 0xc1,
    kWriteEepromPage = 0xc2,
    kPollBusy = 0xf0,
};

constexpr quint8 kCalibration = 0x9a;
// High fuse bit 3: EESAVE, the EEPROM outlives a chip erase when it is 0.
constexpr quint8 kEesave = 0x08;
} // namespace

SimAvrTarget::SimAvrTarget() : m_flash(kFlashSize, '\xff'), m_eeprom(kEepromSize, '\xff')
{
    m_flashBuffer.fill(0xff);
    m_eepromBuffer.fill(-1);
}

void SimAvrTarget::holdInReset()
{
    m_enabled = false;
    m_count = 0;
}

quint8 SimAvrTarget::exchange(quint8 in)
{
    m_in[m_count] = in;
    quint8 out = 0;
    if (m_count == 1 || m_count == 2)
        out = m_in[m_count - 1];
    else if (m_count == 3)
        out = m_enabled ? readResult() : m_in[2];
    if (++m_count == 4) {
        m_count = 0;
        execute();
    }
    return out;
}

quint8 SimAvrTarget::flashByte(int byteAddress) const
{
    const auto value = quint8(m_flash.at(byteAddress));
    return byteAddress == m_weakAddress ? quint8(value ^ 0x01) : value;
}

quint8 SimAvrTarget::readResult() const
{
    const int address = (m_in[1] << 8) | m_in[2];
    switch (m_in[0]) {
    case kReadFlashLow:
    case kReadFlashHigh:
        return flashByte(((address * 2) % kFlashSize) | (m_in[0] == kReadFlashHigh ? 1 : 0));
    case kReadEeprom:
        return quint8(m_eeprom.at(address % kEepromSize));
    case kReadSignature:
        return (m_in[2] & 0x03) < 3 ? m_signature[m_in[2] & 0x03] : 0xff;
    case kReadCalibration:
        return kCalibration;
    case kReadFuseLowOrExtended:
        return (m_in[1] & 0x08) ? m_extendedFuse : m_lowFuse;
    case kReadLockOrFuseHigh:
        return (m_in[1] & 0x08) ? m_highFuse : m_lock;
    case kPollBusy:
        return 0x00; // every write is done by the time the next instruction comes
    default:
        return m_in[2];
    }
}

void SimAvrTarget::execute()
{
    const int address = (m_in[1] << 8) | m_in[2];
    const quint8 data = m_in[3];
    if (m_in[0] == kWriteGroup && m_in[1] == kEnableSecond) {
        m_enabled = true;
        return;
    }
    if (!m_enabled)
        return;
    switch (m_in[0]) {
    case kWriteGroup:
        if ((m_in[1] & 0xe0) == 0x80)
            chipErase();
        else if (m_in[1] == 0xa0)
            m_lowFuse = data;
        else if (m_in[1] == 0xa8)
            m_highFuse = data;
        else if (m_in[1] == 0xa4)
            m_extendedFuse = data | 0xf8;
        else if ((m_in[1] & 0xe0) == 0xe0)
            m_lock &= data | 0xc0; // only a chip erase sets lock bits again
        break;
    case kLoadFlashLow:
    case kLoadFlashHigh:
        m_flashBuffer[(m_in[2] % kFlashPageWords) * 2 + (m_in[0] == kLoadFlashHigh ? 1 : 0)] = data;
        break;
    case kWriteFlashPage: {
        const int start = ((address % (kFlashSize / 2)) / kFlashPageWords) * kFlashPageWords * 2;
        for (int i = 0; i < kFlashPageWords * 2; ++i) {
            const auto old = quint8(m_flash.at(start + i));
            if (m_weakCell && m_weakAddress < 0 && m_flashBuffer[i] != 0xff)
                m_weakAddress = start + i;
            m_flash[start + i] = char(old & m_flashBuffer[i]);
        }
        m_flashBuffer.fill(0xff);
        break;
    }
    case kWriteEeprom:
        m_eeprom[address % kEepromSize] = char(data);
        break;
    case kLoadEepromPage:
        m_eepromBuffer[m_in[2] % kEepromPage] = data;
        break;
    case kWriteEepromPage: {
        const int start = (address % kEepromSize) / kEepromPage * kEepromPage;
        for (int i = 0; i < kEepromPage; ++i) {
            if (m_eepromBuffer[i] >= 0)
                m_eeprom[start + i] = char(m_eepromBuffer[i]);
        }
        m_eepromBuffer.fill(-1);
        break;
    }
    case kLoadExtendedAddress: // 64 KiB need no extended address
    default:
        break;
    }
}

void SimAvrTarget::chipErase()
{
    m_flash.fill('\xff');
    if (m_highFuse & kEesave)
        m_eeprom.fill('\xff');
    m_lock = 0xff;
    m_weakAddress = -1;
}
