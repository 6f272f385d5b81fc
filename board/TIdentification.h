#pragma once

#include <QString>

#include <functional>

class OperationHost;
class Prompter;
class TBoardState;
class TZr5Com;
struct TZR5Record;

// Asks the board what it is (controller firmware, FPGA configuration, active
// scan core, serial number, owner) and writes it into the state record,
// which the board information readouts show; and the predicate that tells
// the update flows whether the FPGA configuration must be rebuilt.
class TIdentification
{
public:
    // Where the organ values read here go: the organ page of the page model.
    using OrganValueSink = std::function<void(int number, int value)>;

    TIdentification(TZr5Com& com, TZR5Record& record, OperationHost& host, Prompter& prompter,
                    TBoardState& state);

    // Without a sink the organ values are read and dropped.
    void SetOrganValueSink(OrganValueSink sink) { m_organValues = std::move(sink); }
    // Runs when the cable turns out to be gone; without one the error is only
    // counted.
    void SetLinkLostHandler(std::function<void()> handler) { m_linkLost = std::move(handler); }

    // The readouts as the board information box shows them.
    static QString FirmwareVersionText(const TZR5Record& record);
    static QString SerialNumberText(const TZR5Record& record);
    // Empty for a number the scan core list has no name for.
    static QString ScanCoreText(const TZR5Record& record);

    // Stops early, silently, when it finds the cancel flag set at one of its
    // check points, and with an error line when it finds the cable gone there;
    // the readouts not reached keep their values. A firmware reply that is no
    // number raises EZr5Error.
    void ReadBoardInfo();
    void ShowBoardInfo();
    // The versions a board reports while its DataFlash holds no
    // configuration it can load.
    static bool BlankFpgaVersion(const QString& fpgaVersion);
    bool FpgaConfigMissing() const;
    void PromptInsertConfDis();
    void PromptRemoveConfDis();

private:
    void SetOrganValueOf(int number, int value);
    // True when the identification must stop here: cancelled, or the cable
    // gone (said, and handed to the link-lost handler).
    bool Stopped();
    // Stopped() for a reply that did not come because the cable is gone;
    // silence from a board that is there is read on as before.
    bool LostWithoutReply(const QString& reply);

    TZr5Com& m_com;
    TZR5Record& m_record;
    OperationHost& m_host;
    Prompter& m_prompter;
    TBoardState& m_state;
    OrganValueSink m_organValues;
    std::function<void()> m_linkLost;
};
