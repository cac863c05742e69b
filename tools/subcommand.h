#pragma once
// One subcommand of tessivolta-tool: its name, a one-line usage and the function that runs
// it with the arguments after the name. Each subcommand lives in its own file and is listed
// once in main.cpp.

#include <QStringList>
#include <QTextStream>

struct Subcommand {
    const char* name;
    const char* usage;
    int (*run)(const QStringList& args);
};

// Standard output and standard error, shared by every subcommand.
QTextStream& out();
QTextStream& err();

int runKeygen(const QStringList& args);
int runDecode(const QStringList& args);
int runControl(const QStringList& args);
int runUnpack(const QStringList& args);
int runReport(const QStringList& args);
