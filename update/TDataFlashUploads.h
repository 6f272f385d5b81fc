#pragma once

#include "Prompter.h"

#include <QString>

#include <array>

class OperationHost;
class TBlockTransfer;
class TZr5Com;

// Which image goes into which DataFlash slot, and the Advanced tab's uploads:
// one scan core into a chosen slot, the whole file set of a folder, the four
// tapering tables and the horn filter.
class TDataFlashUploads
{
public:
    struct FileSetEntry
    {
        const char* fileName;
        int slot;
    };
    // The file set in upload order: scan cores, reverb program, tapering
    // tables, horn filter.
    static constexpr int kFileSetSize = 14;
    static const std::array<FileSetEntry, kFileSetSize>& FileSet();

    // Scan core selector items: the eight cores, the separator, "Update ALL".
    static constexpr int kSeparatorIndex = 8;
    static constexpr int kUpdateAllIndex = 9;

    // openDialog is the window's open dialog template; each handler asks
    // with a copy that carries its own filter and title.
    TDataFlashUploads(TBlockTransfer& transfer, TZr5Com& com, OperationHost& host,
                      Prompter& prompter, Prompter::FileRequest& openDialog);

    // folder ends with a path delimiter, or is empty for the current
    // directory. The caller looks at the cancel flag afterwards. True when
    // every image of the set that was found reached the board; a missing
    // one costs only its warning.
    bool UploadFileSet(const QString& folder);
    // selectedIndex is the scan core selector's item.
    void BtnScanCoreClick(int selectedIndex);
    // n is the tapering table 1 to 4 (slots 11 to 14).
    void BtnTaperClick(int n);
    void BtnFIRClick();

    // Closes the board's DataFlash session after an upload, whatever became
    // of it, as long as there is a board to tell.
    static void EndSession(TZr5Com& com, OperationHost& host);

    // Folder of a chosen file, with its final delimiter.
    static QString FolderOf(const QString& filePath);
    // Asks with a copy of the dialog template with filter selected (added
    // when missing), the title and, unless empty, the default suffix; empty
    // when the user cancels. The template only remembers the chosen file for
    // the next time: one use's setup never reaches the next.
    static QString ChooseFile(Prompter& prompter, Prompter::FileRequest& dialog,
                              const QString& filter, const QString& title,
                              const QString& suffix = QString());

private:
    QString ChooseFile(const QString& filter, const QString& title)
    {
        return ChooseFile(m_prompter, m_openDialog, filter, title);
    }

    TBlockTransfer& m_transfer;
    TZr5Com& m_com;
    OperationHost& m_host;
    Prompter& m_prompter;
    Prompter::FileRequest& m_openDialog;
};
