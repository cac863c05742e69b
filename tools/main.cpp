// tessivolta-tool: the station owner's companion program. It dispatches to one subcommand.

#include "subcommand.h"

#include <QCoreApplication>
#include <array>
#include <cstdio>

namespace {

// The one table main searches by name and usage() lists; each entry pairs a name with its usage
// text and its handler, so a new subcommand needs only an entry here to be both reachable and
// shown in the help.
constexpr std::array subcommands{
    Subcommand{"keygen", "keygen [--out PRIVATE.pem]   new results key pair: prints the station.ini line, writes the private key",
               runKeygen},
    Subcommand{"decode", "decode FILE --key PRIVATE.pem [--results]  prints the lines of \"results.pmtxt\", \"testlog.txt\" "
                         "or a session journal (its log, or with --results its results; status 3 if it ends early)",
               runDecode},
    Subcommand{"control",
               "control HOST[:PORT] --secret-file FILE [--station-certificate PEM] [--timeout SECONDS] [COMMAND ...]  "
               "steers a station over its control link (protected with the station's certificate): session N, menu N, "
               "fetch FILE, calibrate, close, poweroff",
               runControl},
    Subcommand{"unpack", "unpack PACKAGE [--out DIR]     lists the records of a \".pmb\" package, with --out writes them into DIR",
               runUnpack},
    Subcommand{"report", "report --key PRIVATE.pem --out DIR [--norms FILE] INPUT...  a study's sessions (results files, packages, "
                         "journals, upload folders) as results.csv, summary.csv, a page per session and index.html",
               runReport},
};

// Used both when no command is given and for an unknown one; it flushes standard error itself
// because main returns its status on those paths without flushing.
int usage() {
    err() << "usage: tessivolta-tool COMMAND [ARGS]\n";
    for (const Subcommand& command : subcommands) err() << "  " << command.usage << "\n";
    err().flush();
    return 2;
}

}  // namespace

// A function static, so every subcommand writes through one shared buffered stream; main flushes
// it once the chosen subcommand returns.
QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    // Drops the program name, so the first argument left is the subcommand's name and everything
    // after it goes to that subcommand unchanged.
    args.removeFirst();
    if (args.isEmpty()) return usage();
    const QString name = args.takeFirst();
    for (const Subcommand& command : subcommands) {
        // Names match exactly and case-sensitively; a name no entry matches falls through to the
        // error and usage below.
        if (name == QLatin1String(command.name)) {
            const int status = command.run(args);
            out().flush();
            err().flush();
            return status;
        }
    }
    err() << "tessivolta-tool: unknown command \"" << name << "\"\n";
    return usage();
}
