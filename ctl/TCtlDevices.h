#pragma once

#include <QString>

class TCtlOptions;

// Installs the devices a run can see: the simulated board of --simulate, or
// the USB-serial cables with the port that --port names.
class TCtlDevices
{
public:
    // programFolder holds the table files that give the simulated board its
    // factory values. Returns what the connect flow is to choose: a serial
    // number or description, or empty for the one device there is.
    static QString Install(const TCtlOptions& options, const QString& programFolder);
};
