#include "TFileDialogs.h"

TFileDialogs::TFileDialogs(const QString& folder)
{
    m_open.defaultSuffix = QStringLiteral("hex");
    m_open.filters = QStringList{"FPGA Sound Engine BIT (fpga*.bit)",
                                 "Firmware HEX (zr*.hex)",
                                 "Import CSV (zr*.csv)",
                                 "ScanCore DAT (zr*.dat)",
                                 "Reverb BIN (dsp*.bin)",
                                 "FIR Horn Filter DAT (fir*.dat)",
                                 "TaperLevels DAT (taper*.dat)"};
    m_save.defaultSuffix = QStringLiteral("csv");
    m_save.filters = QStringList{"Export Data (*.csv)"};
    m_open.initialDir = folder;
    m_save.initialDir = folder;
}

namespace {

// The dialog's entry for filter, added when the dialog does not offer it.
void SelectFilter(Prompter::FileRequest& request, const QString& filter)
{
    qsizetype index = request.filters.indexOf(filter);
    if (index < 0) {
        request.filters.append(filter);
        index = request.filters.size() - 1;
    }
    request.filterIndex = static_cast<int>(index);
}

Prompter::FileRequest ForUse(Prompter::FileRequest request, const QString& title,
                             const QString& filter, const QString& suffix)
{
    request.title = title;
    SelectFilter(request, filter);
    request.defaultSuffix = suffix;
    return request;
}

} // namespace

Prompter::FileRequest TFileDialogs::Open(const QString& title, const QString& filter,
                                         const QString& suffix) const
{
    return ForUse(m_open, title, filter, suffix);
}

Prompter::FileRequest TFileDialogs::Save(const QString& title, const QString& filter,
                                         const QString& suffix) const
{
    return ForUse(m_save, title, filter, suffix);
}

void TFileDialogs::OpenChosen(const QString& path)
{
    m_open.fileName = path;
}

void TFileDialogs::SaveChosen(const QString& path)
{
    m_save.fileName = path;
}
