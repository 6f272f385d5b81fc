#include "TCtlOptions.h"

#include <QCommandLineParser>
#include <QList>

namespace {
// Commands and how many arguments each takes.
struct CommandShape
{
    const char* name;
    int arguments;
};
constexpr CommandShape kCommands[] = {
    {"ports", 0},      {"info", 0},    {"get", 1},      {"send", 2},
    {"set", 1},        {"upload", 2},  {"fpga", 1},     {"dsp", 1},
    {"backup", 1},     {"restore", 1}, {"compare", 2},  {"update-firmware", 1},
    {"production", 0}, {"fuses", 0},   {"finalize", 0}, {"station", 0},
};

// The pages update-firmware can put back after the update.
const QStringList kRestorable = {QStringLiteral("organ"), QStringLiteral("midicc"),
                                 QStringLiteral("presets")};
} // namespace

QString TCtlOptions::HelpText()
{
    return QStringLiteral(
        "Usage: zr5ctl [options] COMMAND [arguments]\n"
        "\n"
        "Commands:\n"
        "  ports                  list the cables and ports that can be seen\n"
        "  info                   identify the board\n"
        "  get PAGE -o FILE       read a page from the board into FILE\n"
        "  send PAGE FILE [--changed]\n"
        "                         send a page file to the board (non-volatile); with\n"
        "                         --changed only the values that differ from the board's\n"
        "  set N=V [--nv]         write value V to parameter N\n"
        "  upload SLOT FILE       upload an image into a DataFlash slot: 0-7 scan cores,\n"
        "                         11-14 tapering tables, 15 horn filter\n"
        "  fpga FILE              update the FPGA configuration from fpga_<date>.bit, then\n"
        "                         the DataFlash images that lie beside it\n"
        "  dsp FILE               update the reverb DSP program (asks for the I2C jumpers)\n"
        "  update-firmware HEX    update the controller firmware from HEX and its .eep twin\n"
        "                         with avrdude; every value is backed up first\n"
        "  backup DIR             read every value of the board into a new backup set\n"
        "                         (a folder zr5_backup_<time>) under DIR\n"
        "  restore DIR            write a backup set to the board (non-volatile); DIR is\n"
        "                         the set's folder, or a folder of sets (the newest is used)\n"
        "  compare PAGE FILE      list the rows whose value in FILE differs from the board's\n"
        "  production             program a new board: controller by ISP, FPGA, file set,\n"
        "                         reverb, factory defaults; appends to the production log\n"
        "  fuses                  rewrite the controller's fuse and lock bits by ISP\n"
        "  finalize               store the organ page's scan core, 481 and 492 settings\n"
        "                         and save the factory defaults\n"
        "  station                run one production per programmer in parallel and print\n"
        "                         a summary\n"
        "PAGE is organ, rotary, midicc (page table CSV) or upper, lower (preset file).\n"
        "\n"
        "Options:\n"
        "  --port PORT            the cable's serial number or description, or a serial port\n"
        "  --simulate             use a simulated board inside this program\n"
        "  --json                 one JSON object per line for each event and the result\n"
        "  --yes                  answer confirmation prompts with yes, and take the\n"
        "                         jumpers that fpga, dsp and update-firmware ask for as set\n"
        "  --verbose              also show the board's replies\n"
        "  --nv                   set: store the value in non-volatile memory\n"
        "  -o, --output FILE      get: the file to write\n"
        "  --preset N             get, compare, send --changed upper/lower: the preset\n"
        "                         (0-15) selected first\n"
        "  --changed              send: write only the values that differ from the board's\n"
        "  --restore LIST         update-firmware: what is written back after the update,\n"
        "                         a comma list of organ, midicc, presets, or none\n"
        "                         (default: organ,midicc,presets)\n"
        "  --backup-dir DIR       update-firmware: where the backup set goes (default:\n"
        "                         $ZR5_BACKUP_DIR, else where the window keeps its sets)\n"
        "  --programmer PORT      production, fuses: the ISP programmer's COM number or\n"
        "                         device; station: once per programmer, paired in order\n"
        "                         with --port\n"
        "  --firmware FILE        production: the firmware (default ZR5mk3_expander_b.hex)\n"
        "  --station NAME         production: the station named in the production log\n"
        "  --files DIR            production, fuses, station: the folder of the production\n"
        "                         files (default: the working folder)\n"
        "  --production-dir DIR   where the production log and each run's files lie\n"
        "                         (default $ZR5_PRODUCTION_DIR, else\n"
        "                         ~/.local/state/zr5remote/production)\n"
        "  --tool PATH            update-firmware, production, fuses, station: the\n"
        "                         programming tool (default avrdude beside zr5ctl, else\n"
        "                         on the PATH); --avrdude PATH says the same\n"
        "  --config FILE          station: one programmer a line: NAME PROGRAMMER [PORT]\n"
        "  --simulated-time       with --simulate, production commands: waits pass at once\n"
        "  --help                 show this text\n"
        "  --version              show the version\n"
        "\n"
        "Exit codes:\n"
        "  0  success\n"
        "  2  usage error\n"
        "  3  file error\n"
        "  4  board not answering (no cable, no board, or replies missing)\n"
        "  5  board reported an error\n"
        "  6  tool failed\n"
        "  7  cancelled (Ctrl-C or a refused confirmation)\n"
        "  8  differences found (compare)\n");
}

TCtlOptions TCtlOptions::Parse(const QStringList& arguments)
{
    TCtlOptions result;
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help("help");
    const QCommandLineOption version("version");
    const QCommandLineOption port("port", QString(), "PORT");
    const QCommandLineOption simulate("simulate");
    const QCommandLineOption json("json");
    const QCommandLineOption yes("yes");
    const QCommandLineOption verbose("verbose");
    const QCommandLineOption nv("nv");
    const QCommandLineOption output({"o", "output"}, QString(), "FILE");
    const QCommandLineOption preset("preset", QString(), "N");
    const QCommandLineOption changed("changed");
    const QCommandLineOption restore("restore", QString(), "LIST");
    const QCommandLineOption backupDir("backup-dir", QString(), "DIR");
    parser.addOptions({help, version, port, simulate, json, yes, verbose, nv, output, preset,
                       changed, restore, backupDir});
    parser.addOptions(ProductionOptions());

    if (!parser.parse(arguments)) {
        result.m_error = parser.errorText();
        return result;
    }
    result.m_help = parser.isSet(help);
    result.m_version = parser.isSet(version);
    if (result.m_help || result.m_version)
        return result;

    result.m_port = parser.value(port);
    result.m_simulate = parser.isSet(simulate);
    result.m_json = parser.isSet(json);
    result.m_yes = parser.isSet(yes);
    result.m_verbose = parser.isSet(verbose);
    result.m_nonVolatile = parser.isSet(nv);
    result.m_output = parser.value(output);
    result.m_changed = parser.isSet(changed);
    result.m_backupDir = parser.value(backupDir);
    if (parser.isSet(restore)) {
        result.m_restore.clear();
        for (const QString& item : parser.value(restore).split(QLatin1Char(','))) {
            const QString name = item.trimmed();
            if (kRestorable.contains(name)) {
                result.m_restore << name;
            } else if (name != QLatin1String("none")) {
                result.m_error =
                    QStringLiteral("--restore takes organ, midicc, presets or none, not \"%1\".")
                        .arg(name);
                return result;
            }
        }
    }
    if (parser.isSet(preset)) {
        bool ok = false;
        result.m_preset = parser.value(preset).toInt(&ok);
        if (!ok || result.m_preset < 0 || result.m_preset > 15) {
            result.m_error = QStringLiteral("--preset takes a number from 0 to 15.");
            return result;
        }
    }
    if (!result.ReadProductionOptions(parser))
        return result;
    if (result.m_simulate && !result.m_port.isEmpty()) {
        result.m_error = QStringLiteral("--port and --simulate exclude each other.");
        return result;
    }

    QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        result.m_error = QStringLiteral("No command given.");
        return result;
    }
    result.m_command = positional.takeFirst();
    result.m_arguments = positional;
    for (const CommandShape& shape : kCommands) {
        if (result.m_command != QLatin1String(shape.name))
            continue;
        if (positional.size() != shape.arguments)
            result.m_error = QStringLiteral("%1 takes %2 argument(s), %3 given.")
                                 .arg(result.m_command)
                                 .arg(shape.arguments)
                                 .arg(positional.size());
        else if (result.m_command == QLatin1String("get") && result.m_output.isEmpty())
            result.m_error = QStringLiteral("get needs -o FILE.");
        else if (result.m_changed && result.m_command != QLatin1String("send"))
            result.m_error = QStringLiteral("--changed belongs to send.");
        return result;
    }
    result.m_error = QStringLiteral("Unknown command \"%1\".").arg(result.m_command);
    return result;
}

QList<QCommandLineOption> TCtlOptions::ProductionOptions()
{
    return {QCommandLineOption("programmer", QString(), "PORT"),
            QCommandLineOption("firmware", QString(), "FILE"),
            QCommandLineOption("station", QString(), "NAME"),
            QCommandLineOption("files", QString(), "DIR"),
            QCommandLineOption("production-dir", QString(), "DIR"),
            // update-firmware named it after the tool it runs.
            QCommandLineOption({"tool", "avrdude"}, QString(), "PATH"),
            QCommandLineOption("config", QString(), "FILE"), QCommandLineOption("simulated-time")};
}

bool TCtlOptions::ReadProductionOptions(const QCommandLineParser& parser)
{
    m_programmers = parser.values(QStringLiteral("programmer"));
    m_ports = parser.values(QStringLiteral("port"));
    if (parser.isSet(QStringLiteral("firmware")))
        m_firmware = parser.value(QStringLiteral("firmware"));
    m_station = parser.value(QStringLiteral("station"));
    m_filesFolder = parser.value(QStringLiteral("files"));
    m_productionFolder = parser.value(QStringLiteral("production-dir"));
    m_tool = parser.value(QStringLiteral("tool"));
    m_config = parser.value(QStringLiteral("config"));
    m_simulatedTime = parser.isSet(QStringLiteral("simulated-time"));
    if (m_simulatedTime && !parser.isSet(QStringLiteral("simulate"))) {
        m_error = QStringLiteral("--simulated-time needs --simulate.");
        return false;
    }
    // One run programs one board: a second programmer would be ignored.
    if (m_programmers.size() > 1 &&
        parser.positionalArguments().value(0) != QLatin1String("station")) {
        m_error = QStringLiteral("Only station takes --programmer more than once.");
        return false;
    }
    return true;
}
