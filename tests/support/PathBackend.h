#pragma once

#include "D2xxPort.h"
#include "SimBoardBackend.h"

#include <memory>

// The simulated board behind a device path, as a port given on the command
// line or a numbered USB tty lists it.
class PathBackend : public D2xxBackend
{
public:
    PathBackend(std::shared_ptr<SimBoardBackend> board, QString path)
        : m_board(std::move(board)), m_path(std::move(path))
    {
    }
    QList<d2xx::DeviceInfo> devices() override
    {
        QList<d2xx::DeviceInfo> infos = m_board->devices();
        for (d2xx::DeviceInfo& info : infos)
            info.path = m_path;
        return infos;
    }
    std::unique_ptr<D2xxPort> open(const QByteArray& serialNumber, d2xx::Status* status) override
    {
        return m_board->open(serialNumber, status);
    }

private:
    std::shared_ptr<SimBoardBackend> m_board;
    QString m_path;
};
