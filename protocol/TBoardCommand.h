#pragma once

#include <QString>

// Every parameter number and command line the board understands, with the
// reply wait each one is given. Flows name commands through here so that a
// number is spelled once and a change to the board's command set is one edit.
//
// Parameter numbers are queried with "N?" (TZr5Com::QueryParam) and written
// with "N=V!" (TZr5Com::SetParam); command lines go through SendCommand.
struct TBoardCommand
{
    // ---- Queries ----
    // The reply contains "253" when the board is ready for the next command.
    static constexpr int kReadyPoll = 253;
    // Firmware version text.
    static constexpr int kFirmwareVersion = 254;
    // FPGA configuration version.
    static constexpr int kFpgaVersion = 3;
    // Active keyboard scan core number and scan version.
    static constexpr int kScanCoreQuery = 9900;
    static constexpr int kSerialNumber = 9952;
    static constexpr int kOwner = 9990;
    // Received MIDI data, packed as bits of the value.
    static constexpr int kMidiMonitor = 9000;
    // Queries that make the board act; status lines follow the reply.
    static constexpr int kReloadGenerator = 9996;
    static constexpr int kReloadFpga = 9998;
    static constexpr int kSystemReset = 9999;

    // ---- Organ page parameters that identification fills in and finalize
    // writes back non-volatile ----
    static constexpr int kScanCoreParam = 477;
    static constexpr int kOrganParamA = 481;
    static constexpr int kOrganParamB = 492;

    // ---- Live controls of the preset pages ----
    static constexpr int kUpperDrawbarFirst = 401; // 401 ... 409
    static constexpr int kVibratoKnob = 410;
    static constexpr int kUpperPresetSelect = 413;
    static constexpr int kLowerPresetSelect = 414;
    static constexpr int kLowerDrawbarFirst = 416; // 416 ... 424
    static constexpr int kPedalDrawbarFirst = 425; // 425 ... 428
    static constexpr int kSwitchFirst = 900;       // 900 ... 907, then 914 ... 917
    static constexpr int kSwitchSecondFirst = 914;
    static constexpr int kClearA = 909;
    static constexpr int kClearB = 919;

    // ---- Preset storage ----
    static constexpr int kUpperPresetFirst = 1000;
    static constexpr int kLowerPresetFirst = 1256;

    // ---- Reply waits, in milliseconds ----
    static constexpr int kQueryWaitMs = 500;
    static constexpr int kWriteWaitMs = 200;

    // ---- Command lines ----
    // Write enable before a non-volatile write.
    static QString WriteEnable() { return QStringLiteral("wen=1"); }
    // Makes the running firmware start its boot loader for the firmware tool;
    // sent without reading a reply.
    static QString StartBootLoader() { return QStringLiteral("9980=0"); }

    // DataFlash block streams.
    static QString DataFlashStop() { return QStringLiteral("DFS=0!"); }
    static constexpr int kDataFlashStopWaitMs = 500;
    static QString DataFlashStart() { return QStringLiteral("DFS=1!"); }
    static constexpr int kDataFlashStartWaitMs = 100;
    static QString EraseFpgaArea() { return QStringLiteral("DFE 2=0!"); }
    static constexpr int kEraseFpgaWaitMs = 8000;
    static QString EraseSlot(int slot) { return QStringLiteral("DFE 1=%1!").arg(slot); }
    static constexpr int kEraseSlotWaitMs = 2000;
    static QString StreamFpgaArea() { return QStringLiteral("DFX 0=0!"); }
    static QString StreamSlot(int slot) { return QStringLiteral("DFX 1=%1!").arg(slot); }
    static constexpr int kStreamWaitMs = 200;

    // Reverb DSP program: load from the DataFlash; the production step's
    // variant without "!" has its reply inspected.
    static QString DspLoad() { return QStringLiteral("SFX=10!"); }
    static QString DspLoadChecked() { return QStringLiteral("SFX=10"); }
    static constexpr int kDspLoadWaitMs = 5000;

    // The EEPROM configuration saved to the DataFlash as factory defaults,
    // and restored from there; the board confirms with a second line.
    static QString SaveFactoryDefaults() { return QStringLiteral("SFX 1=9!"); }
    static QString RestoreFactoryDefaults() { return QStringLiteral("SFX 2=9!"); }
    static constexpr int kFactoryDefaultsWaitMs = 1000;
};
