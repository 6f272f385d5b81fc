#pragma once

// The exit codes of zr5ctl. Scripts depend on them: never renumber, only add.
enum class TCtlExitCode : int
{
    Success = 0,
    Usage = 2,       // unknown command or option, missing or malformed argument
    FileError = 3,   // a file that cannot be read, written or is not in its format
    NoAnswer = 4,    // no cable, no board, or the board stopped answering
    BoardError = 5,  // the board answered, but with something unusable
    ToolFailed = 6,  // this program or a tool it runs failed
    Cancelled = 7,   // Ctrl-C, or a confirmation that was refused
    Differences = 8, // compare: the file and the board differ
};

inline int ToInt(TCtlExitCode code)
{
    return static_cast<int>(code);
}
