#pragma once

#include <QByteArray>

#include <cstdlib>
#include <memory>

// The one image buffer of the program: 4 MiB, zero at start and never
// resized. Each upload overwrites it from offset 0; bytes past the file keep
// what an earlier, longer file left there, which the last block carries.
class TFileBuffer
{
public:
    static constexpr qsizetype kSize = 0x400000;

    // calloc hands out zero pages the system maps only when they are first
    // written, so a run that uploads nothing (or a small image) does not pay
    // 4 MiB of memory and a 4 MiB fill at start-up.
    TFileBuffer() : m_bytes(static_cast<char*>(std::calloc(kSize, 1)))
    {
        if (!m_bytes)
            throw std::bad_alloc();
    }

    char* data() { return m_bytes.get(); }
    const char* constData() const { return m_bytes.get(); }
    qsizetype size() const { return kSize; }
    QByteArray block(int index) const
    {
        return QByteArray(m_bytes.get() + qsizetype(index) * 128, 128);
    }

private:
    struct Free
    {
        void operator()(char* bytes) const { std::free(bytes); }
    };
    std::unique_ptr<char[], Free> m_bytes;
};
