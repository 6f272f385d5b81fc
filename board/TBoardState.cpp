#include "TBoardState.h"

TBoardState::TBoardState(QObject* parent) : QObject(parent) {}

void TBoardState::ShowConnected(bool linkOpen)
{
    // A board shown anew has its uploads usable until identification says
    // otherwise.
    m_fpgaUsable = true;
    Show(true, linkOpen);
}

void TBoardState::ShowDisconnected(bool linkOpen)
{
    Show(false, linkOpen);
}

void TBoardState::Show(bool connected, bool linkOpen)
{
    m_shownConnected = connected;
    m_linkOpen = linkOpen;
    emit Changed();
    emit Shown(connected);
}

void TBoardState::SetDeviceText(const QString& text)
{
    if (m_deviceText == text)
        return;
    m_deviceText = text;
    emit Changed();
}

void TBoardState::SetFpgaUsable(bool usable)
{
    m_fpgaUsable = usable;
    emit Changed();
}

void TBoardState::SetOperation(const QString& name)
{
    if (m_operation == name)
        return;
    m_operation = name;
    emit Changed();
}
