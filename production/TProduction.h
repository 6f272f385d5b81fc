#pragma once

#include "TIspProgrammer.h"
#include "TProductionFiles.h"
#include "TProductionLog.h"

#include <QString>

class OperationHost;
class ProductionBoard;
class ProductionWindow;
class ProgrammingTool;
class Prompter;
class SoundPlayer;
class TOperationGuard;
class TPageModel;
class TZr5Com;
struct TZR5Record;

// Brings a newly assembled board into a state ready for test in one run:
// the controller by ISP, then through the FTDI cable the FPGA configuration
// and the file set, the reverb program and the factory defaults, with the
// operator moving cables and jumpers when a box asks. Also the smaller
// production commands: Finalize, controller-only programming and the fuse
// repair.
class TProduction
{
public:
    // window: the console as a whole; tool: the programming tool; board: the
    // connection, identification, update and maintenance steps.
    // guard: the window's one guard of long operations. The commands take it
    // themselves, for the tool and the waits let the window work, and a
    // second command then would drive the programmer or the board in the
    // middle of the first.
    TProduction(TZr5Com& com, TZR5Record& record, TPageModel& pages, OperationHost& host,
                Prompter& prompter, SoundPlayer& sound, ProductionWindow& window,
                ProgrammingTool& tool, ProductionBoard& board, const QString& toolProgramPath,
                TOperationGuard& guard);

    // Where each production run appends its line and keeps its tool output,
    // and the station named in the line. Without a log the tool's log lies
    // beside the tool and nothing is appended.
    void SetLog(TProductionLog* log, const QString& station);

    // "Production Prgrm" with the firmware chosen and the ISP port typed.
    // True when the board was left ready for test (the success box).
    bool ProdProgClick(const QString& firmwareFile, const QString& port);
    // The production log's line of the last run (also without a log).
    const TProductionLog::Entry& LastRun() const { return m_lastRun; }
    // The last run stopped because the board did not answer after the
    // controller was programmed; the cancel flag it raised to stop was
    // nobody's cancel.
    bool BoardSilent() const { return m_boardSilent; }
    // Why the last run's line could not be appended to the production log;
    // empty when it was (or there is no log).
    const QString& LogError() const { return m_logError; }
    // "Finalize": three organ settings non-volatile, then the factory save.
    void BtnWriteBasicsClick();
    // "AVR only": the ISP stage of the run, then a look at the board.
    void BtnAVRonlyClick(const QString& firmwareFile, const QString& port);
    // "Repair Fuses": fuse and lock bits only, the log shown.
    void BtnSetFuseBits(const QString& port);

    // The production files in the working directory; true when any is missing.
    bool CheckProductionFiles();
    bool IspProgram(const QString& flashFile, const QString& port);
    // The closing box of a run that did not end in the plain success box,
    // by the counted errors.
    void ShowProductionResult(const QString& text);

    TIspProgrammer& Programmer() { return m_programmer; }

private:
    // The run itself; ProdProgClick adds its frame (guard, run folder, log).
    bool RunProduction(const QString& firmwareFile, const QString& port);
    // Closes a run that did not reach the success box: an error line, never "Done.".
    void ReportRunFailed();
    // The run's line completed from what the run left, and appended.
    void CloseRun(qint64 durationMs);
    // Adds the errors counted since the last look to the run's tally under
    // the kind last counted.
    void TallyErrors();
    // Gives the programmer a new folder of this run for the tool's log; none
    // without a log.
    void StartRunFolder();
    // Done with the run's folder: removed when nothing was written there.
    void EndRunFolder();
    TZr5Com& m_com;
    TZR5Record& m_record;
    TPageModel& m_pages;
    OperationHost& m_host;
    Prompter& m_prompter;
    SoundPlayer& m_sound;
    ProductionWindow& m_window;
    ProductionBoard& m_board;
    TProductionFiles m_files;
    TIspProgrammer m_programmer;
    TOperationGuard& m_guard;
    TProductionLog* m_log = nullptr;
    QString m_station;
    TProductionLog::Entry m_lastRun;
    int m_countSeen = 0;
    bool m_boardSilent = false;
    bool m_boardAnswered = false;
    QString m_logError;
};
