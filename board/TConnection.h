#pragma once

#include "ConnectionView.h"

#include <QString>

#include <array>

class OperationHost;
class Prompter;
class SoundPlayer;
class TBoardState;
class TZr5Com;
struct TZR5Record;

// The one owner of the board's cable: finding, choosing, opening and closing
// it, handing it to the programming tool and taking it back, the silent
// reopen of the update and production flows, and the replug prompt when the
// cable stops answering. Only this class changes the link's connected flag
// and the connected state the window shows.
class TConnection
{
public:
    static constexpr int kProbedPorts = 32;

    TConnection(TZr5Com& com, TZR5Record& record, OperationHost& host, Prompter& prompter,
                SoundPlayer& sound, TBoardState& state, ConnectionView& view);

    // The connect flow of the "Device" button.
    void BtnRescanClick();
    // The disconnect of the "Close" button; also writes its console line
    // when nothing was connected.
    void BtnCloseClick();
    // Closes without a console line.
    void CloseLink();
    // Closes, and asks the user to power-cycle and replug.
    void LinkLost();
    // Opens the remembered device again, without dialog or port probe.
    void ReopenLink();
    // ReopenLink, then checks that the board answers and identifies it.
    bool ReopenAndCheck(bool waitFirst);

    // Gives the cable to the programming tool: closed and shown as in use by
    // it. The cable's device node, taken while it was still open.
    QString ReleaseForTool();
    // Takes the cable back from the tool: the remembered device of the last
    // list is opened and, when it is, shown connected. True when connected.
    bool TakeBackFromTool();
    // The window closes: the device and its wrapper go.
    void Shutdown();

    // The state procedures; the buttons' choice follows the link's flag at
    // the moment they run.
    void ShowConnectedState();
    void ShowDisconnectedState();

    const std::array<int, kProbedPorts>& ComPortProbes() const { return m_probes; }
    // One row per device slot of the last list, for the selection dialog.
    QList<ConnectionView::DeviceRow> DeviceRows() const;

private:
    // The one close sequence: the device closed if the wrapper holds it
    // open, the link's flag cleared.
    void CloseDevice();
    // How the open cable's port is named to the user: "COM" and its number,
    // or the node of a port that has none.
    QString PortText() const;

    TZr5Com& m_com;
    TZR5Record& m_record;
    OperationHost& m_host;
    Prompter& m_prompter;
    SoundPlayer& m_sound;
    TBoardState& m_state;
    ConnectionView& m_view;
    std::array<int, kProbedPorts> m_probes{};
};
