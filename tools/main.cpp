// tessivolta-tool: the station owner's companion program. It dispatches to one subcommand.

#include "subcommand.h"

#include <QCoreApplication>
#include <array>
#include <cstdio>

namespace {

constexpr std::array subcommands{
    Subcommand{"keygen", "keygen [--out PRIVATE.pem]   new results key pair: prints the public key text, writes the private key",
               runKeygen},
    Subcommand{"decode", "decode FILE --key PRIVATE.pem  prints the lines of an encoded \"results.pmtxt\" or \"testlog.txt\"",
               runDecode},
    Subcommand{"unpack", "unpack PACKAGE [--out DIR]     lists the records of a \".pmb\" package, with --out writes them into DIR",
               runUnpack},
};

int usage() {
    err() << "usage: tessivolta-tool COMMAND [ARGS]\n";
    for (const Subcommand& command : subcommands) err() << "  " << command.usage << "\n";
    err().flush();
    return 2;
}

}  // namespace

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
    args.removeFirst();
    if (args.isEmpty()) return usage();
    const QString name = args.takeFirst();
    for (const Subcommand& command : subcommands) {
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
