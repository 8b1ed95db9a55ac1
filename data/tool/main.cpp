// Lays out the shipped tables, archives and texts of a program folder:
//   pastorin_layout --tables <data/tables> --text <data/text> --program <program folder>
// Exits with 1 and the reasons on stderr when a table file is inconsistent or a file
// cannot be written.

#include "data/catalog/ProgramLayout.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Lays out the shipped data of the program folder."));
    parser.addHelpOption();
    const QCommandLineOption tables(QStringLiteral("tables"), QStringLiteral("Folder of the table files."),
                                    QStringLiteral("folder"));
    const QCommandLineOption text(QStringLiteral("text"), QStringLiteral("Folder of License.txt and Readme.txt."),
                                  QStringLiteral("folder"));
    const QCommandLineOption program(QStringLiteral("program"), QStringLiteral("The program folder to fill."),
                                     QStringLiteral("folder"));
    parser.addOptions({tables, text, program});
    parser.process(app);
    if (!parser.isSet(tables) || !parser.isSet(text) || !parser.isSet(program)) {
        std::fputs("pastorin_layout: --tables, --text and --program are required\n", stderr);
        return 2;
    }

    const ShippedData::Catalog catalog = ShippedData::loadCatalog(parser.value(tables));
    const ShippedData::LayoutResult result =
        ShippedData::layOutProgramFolder(catalog, parser.value(text), parser.value(program));
    for (const QString& error : result.errors)
        std::fprintf(stderr, "pastorin_layout: %s\n", qPrintable(error));
    if (!result.ok)
        return 1;
    std::printf("pastorin_layout: %lld files written to %s\n", qlonglong(result.written.size()),
                qPrintable(QDir::toNativeSeparators(parser.value(program))));
    return 0;
}
