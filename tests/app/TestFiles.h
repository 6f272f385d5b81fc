#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

// Writes bytes to path; the test fails when the file cannot be written.
inline void WriteTestFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// An Organ page of five rows that several window tests start from.
inline constexpr char kFiveRowOrganTable[] = "Number,Name,Value,Editor,Max,Comment\n"
                                             "430,\"Organ Model\",0,None,3,\"\"\n"
                                             "431,\"Generator Leakage\",20,None,127,\"\"\n"
                                             "432,\"Wheel Crosstalk\",12,None,127,\"\"\n"
                                             "477,\"Active Scan Core\",1,None,7,\"\"\n"
                                             "478,\"Key Contact Debounce\",4,None,31,\"\"\n";
